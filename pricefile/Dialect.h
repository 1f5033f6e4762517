// How a CSV file is written: its delimiter and decimal mark, learned from the
// file unless the options say.
#ifndef TAVREL_PRICEFILE_DIALECT_H
#define TAVREL_PRICEFILE_DIALECT_H

#include <optional>
#include <string_view>

#include "Numbers.h"

namespace pricefile {

// "sep=;" as the first line names the delimiter.
std::optional<char> SeparatorLine(std::string_view line);

// The most frequent of , ; tab | outside quotes in the header; ',' when none.
char DetectDelimiter(std::string_view header);

// What a price cell says about the decimal mark: '.', ',' or nothing when it
// could be either (one mark followed by exactly three digits, or none).
std::optional<char> DecimalMarkOf(std::string_view cell);

}  // namespace pricefile

#endif
