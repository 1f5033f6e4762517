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
    bool quoteNewCells = false;          // every header field is quoted: so are the new ones
    std::vector<std::string> names;      // trimmed, in UTF-8
    Position rows;                       // the record after the header (the first, when there is none)
    bool hasHeader = true;               // false: the lines before the rows are written back as they are
    size_t column = 0;                   // of the prices
    bool replacesResults = false;        // the header ends in filter,oscillator: the results of an earlier run
    size_t dateColumn = 0;               // of the dates (the first column when none reads as dates)
    size_t timeColumn = 0;               // of the times of day beside the dates; dateColumn when none
    bool datesByName = false;            // the date column is named as one (Date, Time, ...)
    std::optional<size_t> symbolColumn;  // of the symbols, when a column names them
    bool symbolsByContent = false;       // no name says so: the first pass must find the column's values symbols
    bool symbolsInFirstRows = false;     // by content, the first rows taking turns or starting over: not one run
    std::string columnNote;              // which column was used, when several could be
    std::string decimalNote;             // how an ambiguous decimal mark was decided
    std::string headerNote;              // which line is the header, when lines above it are not
};

// What the user says of a file's layout beyond its delimiter and mark.
struct LayoutChoices {
    bool noHeader = false;  // the first line is data
    long headerLine = 0;    // the header's line, counting from 1; 0: found from the rows
    std::string by;         // the symbol column's name; empty: by its name; "none": one series
};

// Reads the lines up to the header (a sep= line, blank lines) and the header;
// `wanted` names the price column (empty: the default). Throws DataError, and
// OptionNeeded for a first line of data without `noHeader`.
Layout ReadLayout(const TextInput &input, std::optional<char> delimiter, std::optional<char> decimal,
                  const std::string &wanted, const LayoutChoices &choices = {});

}  // namespace pricefile

#endif
