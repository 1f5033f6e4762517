// The first pass row by row, in two halves: what a row says on its own (its
// fields, its price), which can be read anywhere, and what the series learns
// from the rows in file order (checkpoints, symbols, the date column).
#ifndef TAVREL_PRICEFILE_PRICE_ROWS_H
#define TAVREL_PRICEFILE_PRICE_ROWS_H

#include <string>
#include <string_view>
#include <vector>

#include "CsvReader.h"
#include "Layout.h"
#include "PriceSeries.h"
#include "SymbolColumn.h"
#include "Timestamps.h"

namespace pricefile {

struct RowCells {
    float price = 0;
    std::string_view date, time, symbol;  // those the layout has; valid until the next row is read
};

class RowReader {
public:
    RowReader(const Layout &layout, const std::string &source) : layout_(layout), source_(source) {}
    // False for a blank record. Throws DataError naming the record's line.
    bool Read(const Record &record, RowCells &row);

private:
    const Layout &layout_;
    const std::string &source_;
    std::vector<std::string_view> fields_;
    std::string scratch_;
};

class SeriesBuilder {
public:
    SeriesBuilder(const Layout &layout, const std::string &source);
    size_t Rows() const { return series_.prices.size(); }
    // The next row in file order, whose record starts at `at`.
    void Add(const RowCells &row, Position at);
    // Throws DataError for more rows than an int32_t counts.
    PriceSeries Finish();

private:
    const Layout &layout_;
    const std::string &source_;
    PriceSeries series_;
    double lastNumber_;
    size_t firstSymbolRows_ = 0;
    TimestampColumn asOne_;  // the dates as one series, should the symbol column not hold
    SymbolEvidence evidence_;
    bool abandoned_ = false;  // too many values for symbols
};

// Whether the date column is learned from the rows (it is not the prices).
inline bool LearnsDates(const Layout &layout) { return layout.column != layout.dateColumn; }

}  // namespace pricefile

#endif
