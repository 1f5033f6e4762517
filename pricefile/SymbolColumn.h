// A column of symbols that no name announces (Name, Pair, ts_code, 股票代码):
// text whose values repeat, in runs of one symbol or interleaved, while the
// dates repeat across them. The first rows propose the column; the first
// pass, which sees every row, confirms it (SymbolEvidence).
#ifndef TAVREL_PRICEFILE_SYMBOL_COLUMN_H
#define TAVREL_PRICEFILE_SYMBOL_COLUMN_H

#include <cstddef>
#include <string>
#include <string_view>

#include "FirstRows.h"
#include "Layout.h"
#include "Symbols.h"
#include "Timestamps.h"

namespace pricefile {

// Sets layout.symbolColumn and symbolsByContent for the leftmost text
// column (or one of codes in digits of one width) (other than the prices and dates) whose first rows' values repeat:
// interleaved with the dates repeating across them, else one value in all of
// them (the file's first run). Needs the date column read from the rows.
constexpr size_t kRowsProposingSymbols = 64;
void FindSymbolsByContent(const Rows &firstRows, Layout &layout);

// What the first pass learns of a proposed column, row by row.
class SymbolEvidence {
public:
    static constexpr size_t kMostSymbols = 100000;  // more: names of rows, not of series

    void See(std::string_view symbol, std::string_view date);
    // The rows are series of their own: more than one symbol, not too many,
    // each in time order, and the dates repeating across them (interleaved,
    // or each run starting over).
    bool Confirmed(const TimestampColumn &bySymbol, const TimestampColumn &asOne, size_t symbols) const;
    // Why the whole file does not confirm a column its first rows showed as
    // symbols, for a message: what fails first of what Confirmed needs.
    std::string Unconfirmed(const TimestampColumn &bySymbol, const SymbolIds &symbols) const;

private:
    std::string lastSymbol_, lastDate_;
    size_t rows_ = 0, sameDateOtherSymbol_ = 0;
};

}  // namespace pricefile

#endif
