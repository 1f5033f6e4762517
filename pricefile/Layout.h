// How a CSV file lays out its header and rows: the delimiter, the decimal
// mark, the column names and the price column, learned from the file unless
// the options say.
#ifndef TAVREL_PRICEFILE_LAYOUT_H
#define TAVREL_PRICEFILE_LAYOUT_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "CsvReader.h"
#include "Numbers.h"
#include "TextInput.h"

namespace pricefile {

struct Layout {
    char delimiter = ',';
    Notation notation;
    bool quoteNewCells = false;      // every header field is quoted: so are the new ones
    std::vector<std::string> names;  // trimmed, in UTF-8
    Position rows;                   // the record after the header
    size_t column = 0;               // of the prices
    bool replacesResults = false;    // the header ends in filter,oscillator: the results of an earlier run
    std::string columnNote;          // which column was used, when several could be
};

// Reads the lines up to the header (a sep= line, blank lines) and the header;
// `wanted` names the price column (empty: the default). Throws DataError.
Layout ReadLayout(const TextInput &input, std::optional<char> delimiter, std::optional<char> decimal,
                  const std::string &wanted);

}  // namespace pricefile

#endif
