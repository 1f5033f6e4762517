// Which decimal mark a file writes, decided from the evidence of the whole
// file: a cell that reads as a number with only one of the two marks (0.507,
// 1,5, 1.234,5, 15'596.08, a quoted "0,10" in a comma file), numbers of four
// or more digits written without grouping, a sep= line, the header's
// language and the delimiter. Where a value would change by a factor and the
// evidence conflicts or says nothing, the file is refused.
#ifndef TAVREL_PRICEFILE_DECIMAL_MARK_H
#define TAVREL_PRICEFILE_DECIMAL_MARK_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TextInput.h"
#include "Layout.h"

namespace pricefile {

enum class MarkEvidence {
    None,       // not a number, or one that reads the same with either mark (12.5e3 is not: it says '.')
    Point,      // a number only with '.' as the decimal mark
    Comma,      // a number only with ','
    Either,     // a different number with each: 1.234, 1,234
    Ungrouped,  // a whole number of 4 to 7 digits without a separator (not a year: 1800 to 2199)
};

MarkEvidence EvidenceOf(std::string_view cell);

// What the header and a sep= line say: ',' where the names are in a language
// that writes decimal commas (Schluss, Clôture, ...) or sep=; names Excel's
// list separator of those languages; '.' for sep=,; nothing otherwise.
std::optional<char> HeaderHint(const std::vector<std::string> &names, std::optional<char> separatorLine);

// Reads the rows of the file until a cell decides (all of them if needed);
// a cell that reads either way is decided by a whole number written without
// grouping in its own column, else by the other signs (the sep= line, the
// header's language, ungrouped numbers elsewhere, the delimiter) when they
// agree. Sets `note` when the decision is not obvious; throws OptionNeeded
// naming --decimal when the signs conflict or say nothing.
char DecideDecimalMark(const TextInput &input, const Layout &layout, std::optional<char> separatorLine,
                       std::string &note);

}  // namespace pricefile

#endif
