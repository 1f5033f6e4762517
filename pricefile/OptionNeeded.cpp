/*
 * Keeps the options named in an error message apart from its text until someone words them.
 * OptionSlot marks a place in the message, PartsOf splits the message at those places, and Word
 * joins the parts again with a given wording. The constructor does so with OptionFor for what()
 * and keeps the parts, so Worded can repeat it with another wording.
 */
#include "OptionNeeded.h"

namespace pricefile {
namespace {

// A slot is kSlotStart, the Undecided as one digit, the choice, kSlotEnd:
// control bytes that a message shows a file's cells without (they are
// escaped), and that make a slot only where the digit and the end follow.
constexpr char kSlotStart = '\x1e', kSlotEnd = '\x1f';
// Must stay the last enumerator: PartsOf leaves a slot with a higher number as plain text.
constexpr int kLastUndecided = static_cast<int>(Undecided::PriceColumn);

std::vector<RemedyPart> PartsOf(const std::string &message) {
    std::vector<RemedyPart> parts(1);
    for (size_t at = 0; at < message.size();) {
        const size_t end = message[at] == kSlotStart ? message.find(kSlotEnd, at) : std::string::npos;
        const int kind = at + 1 < message.size() ? message[at + 1] - '0' : -1;
        // An ordinary byte has no `end` and is copied here, as is the start byte of a broken slot.
        // Kind 0 is refused because Unnamed marks a part without an option.
        if (end == std::string::npos || kind < 1 || kind > kLastUndecided || message.find(kSlotStart, at + 1) < end) {
            parts.back().text += message[at++];
            continue;
        }
        parts.back().undecided = static_cast<Undecided>(kind);
        // For start, '1', ',', end at 0 to 3 the choice is substr(2, 1), the comma. The digit
        // check above ensures that `end` is at least at + 2, so the length cannot wrap.
        parts.back().choice = message.substr(at + 2, end - at - 2);
        parts.emplace_back();
        at = end + 1;
    }
    return parts;
}

std::string Word(const std::vector<RemedyPart> &parts, const OptionWording &word) {
    std::string out;
    for (const RemedyPart &part : parts) {
        out += part.text;
        if (part.undecided != Undecided::Unnamed) out += word(part.undecided, part.choice);
    }
    return out;
}

}  // namespace

std::string OptionSlot(Undecided undecided, const std::string &choice) {
    return std::string(1, kSlotStart) + static_cast<char>('0' + static_cast<int>(undecided)) + choice + kSlotEnd;
}

// The base is built before parts_ exists, hence the second PartsOf.
OptionNeeded::OptionNeeded(const std::string &message, Undecided undecided, std::vector<std::string> choosable)
    : std::runtime_error(Word(PartsOf(message), OptionFor)),
      choices(std::move(choosable)),
      undecided_(undecided),
      parts_(PartsOf(message)) {}

std::string OptionNeeded::Worded(const OptionWording &word) const { return Word(parts_, word); }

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
