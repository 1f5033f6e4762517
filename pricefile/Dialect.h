// A CSV file's delimiter, as a "sep=" first line names it or its header shows
// it, when the options do not say (DecimalMark.h decides the decimal mark).
#ifndef TAVREL_PRICEFILE_DIALECT_H
#define TAVREL_PRICEFILE_DIALECT_H

#include <optional>
#include <string_view>

namespace pricefile {

// The delimiters a header is searched for, a tie going to the first; where
// the delimiter is not known yet, a field starts after any of them.
constexpr char kDelimiterCandidates[] = {',', ';', '\t', '|'};
constexpr bool IsDelimiterCandidate(char c) { return c == ',' || c == ';' || c == '\t' || c == '|'; }

// "sep=;" as the first line names the delimiter.
std::optional<char> SeparatorLine(std::string_view line);

// The most frequent of , ; tab | outside quotes in the header; ',' when none.
char DetectDelimiter(std::string_view header);

}  // namespace pricefile

#endif
