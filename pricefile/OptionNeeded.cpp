#include "OptionNeeded.h"

namespace pricefile {

const char *OptionOf(Undecided undecided) {
    switch (undecided) {
        case Undecided::DecimalMark: return "--decimal";
        case Undecided::HeaderLine: return "--header-line";
        case Undecided::Order: return "--order";
        case Undecided::SymbolColumn: return "--by";
        case Undecided::Delimiter: return "--delimiter";
        case Undecided::PriceColumn: return "--column";
        case Undecided::Unnamed: break;
    }
    return "";
}

std::string OptionFor(Undecided undecided, const std::string &choice) {
    if (undecided == Undecided::HeaderLine && choice == "none") return "--no-header";
    const std::string option = OptionOf(undecided);
    return choice.empty() || option.empty() ? option : option + " " + choice;
}

}  // namespace pricefile
