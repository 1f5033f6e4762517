// A file that cannot be read right without the user saying something the
// file does not (which decimal mark, whether the first line is a header):
// the message names the option to give. The tool exits with status 2. What
// is undecided and the choices travel with it, for a caller that offers them
// as controls rather than as options.
#ifndef TAVREL_PRICEFILE_OPTION_NEEDED_H
#define TAVREL_PRICEFILE_OPTION_NEEDED_H

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pricefile {

enum class Undecided {
    Unnamed,       // not told apart yet
    DecimalMark,   // choices: "." and ","
    HeaderLine,    // choices: "none" (no header), or a line number
    Order,         // choices: "file"
    SymbolColumn,  // choices: column names, or "none"
    Delimiter,     // choices: the delimiters
    PriceColumn,   // choices: column names or numbers
};

struct OptionNeeded : std::runtime_error {
    explicit OptionNeeded(const std::string &message, Undecided undecided = Undecided::Unnamed,
                          std::vector<std::string> choosable = {})
        : std::runtime_error(message), choices(std::move(choosable)), undecided_(undecided) {}

    Undecided Undecides() const { return undecided_; }
    std::vector<std::string> choices;  // what the user may say, in the option's own words

private:
    Undecided undecided_;
};

// The command-line option that settles it, as the tool words it ("" for Unnamed).
const char *OptionOf(Undecided undecided);
// One choice worded as the tool's option: "--decimal ,", "--no-header", "--order file", "--column 5".
std::string OptionFor(Undecided undecided, const std::string &choice);

}  // namespace pricefile

#endif
