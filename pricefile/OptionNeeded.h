// A file that cannot be read right without the user saying something the
// file does not (which decimal mark, whether the first line is a header):
// the message names the option to give. The tool exits with status 2. What
// is undecided and the choices travel with it, for a caller that offers them
// as controls rather than as options.
#ifndef TAVREL_PRICEFILE_OPTION_NEEDED_H
#define TAVREL_PRICEFILE_OPTION_NEEDED_H

#include <functional>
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

// How a caller words an option that a message names: the tool as OptionFor does.
using OptionWording = std::function<std::string(Undecided undecided, const std::string &choice)>;

// A message's text, and the options it names, each at a place of its own.
struct RemedyPart {
    std::string text;                          // what comes before the option
    Undecided undecided = Undecided::Unnamed;  // Unnamed: no option after the text (the end)
    std::string choice;
};

// An option named in a refusal's message, left for whoever shows the
// message to word (see OptionNeeded::Worded).
std::string OptionSlot(Undecided undecided, const std::string &choice = std::string());

struct OptionNeeded : std::runtime_error {
    // `message` names its options with OptionSlot; what() words them as the tool does.
    explicit OptionNeeded(const std::string &message, Undecided undecided = Undecided::Unnamed,
                          std::vector<std::string> choosable = {});

    Undecided Undecides() const { return undecided_; }
    std::vector<std::string> choices;  // what the user may say, in the option's own words

    // The message with each option it names worded by `word`.
    std::string Worded(const OptionWording &word) const;
    const std::vector<RemedyPart> &Parts() const { return parts_; }

private:
    Undecided undecided_;
    std::vector<RemedyPart> parts_;
};

// The command-line option that settles it, as the tool words it ("" for Unnamed).
const char *OptionOf(Undecided undecided);
// One choice worded as the tool's option: "--decimal ,", "--no-header", "--order file", "--column 5";
// with no choice, the option alone.
std::string OptionFor(Undecided undecided, const std::string &choice);

}  // namespace pricefile

#endif
