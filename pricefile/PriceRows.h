// The first pass row by row, in two halves: what a row says on its own (its
// fields, its price), which can be read anywhere, and what the series learns
// from the rows in file order (checkpoints, symbols, the date column).
#ifndef TAVREL_PRICEFILE_PRICE_ROWS_H
#define TAVREL_PRICEFILE_PRICE_ROWS_H

#include <cstdint>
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

// A row's date cells as far as they can be read on their own, on any thread,
// before the series learns them in file order.
struct ReadDates {
    TimestampColumn::ReadCell cell;
    bool number = false;  // the date cell is the number `value`, not below the one before it in the piece
    double value = 0;
};

// Reads the date cells of one piece's rows, in order.
class DateReader {
public:
    explicit DateReader(const Layout &layout);
    ReadDates Read(const RowCells &row);

private:
    const Layout &layout_;
    TimestampColumn::Options options_;
    bool rising_ = true;
    double last_;
};

// The rows of a piece, without a symbol column, whose date cells are all
// written alike (or not learned): all the series learns of them, in a few
// bytes a row, learned at once the same as one by one.
struct AlikeRows {
    std::vector<float> prices;
    std::vector<uint32_t> offsets, lines;      // of each row, from the piece's start and first line
    std::vector<double> monthFirst, dayFirst;  // each date cell read (dayFirst for a/b/YYYY only)
    TimestampColumn::ReadCell first;           // the first row's date cell, and its text for a message
    std::string firstDate, firstTime;
    bool numbers = false;  // every date cell is a number, none below the one before
    double firstNumber = 0, lastNumber = 0;

    static bool Apply(const Layout &layout) { return !layout.symbolColumn && !layout.symbolsByContent; }
    void Clear();
    // False, adding nothing, for a date cell not written as the first.
    bool Add(const RowCells &row, const ReadDates &dates, uint32_t offset, uint32_t line);
};

class SeriesBuilder {
public:
    SeriesBuilder(const Layout &layout, const std::string &source);
    size_t Rows() const { return series_.prices.size(); }
    // Room for about `rows` in all, so that growing does not copy them while
    // the other pieces wait; too little or none is only slower.
    void Expect(size_t rows);
    // The next row in file order, whose record starts at `at`.
    void Add(const RowCells &row, Position at);
    // The same, the dates read beforehand by a DateReader over the rows from
    // the start of a piece; `pieceStart`: this row starts one.
    void Add(const RowCells &row, Position at, const ReadDates &dates, bool pieceStart);
    // Those rows at once, the first starting at `at`.
    void Add(const AlikeRows &rows, Position at);
    // Throws DataError for more rows than an int32_t counts.
    PriceSeries Finish();

private:
    uint32_t AddRow(const RowCells &row, Position at);  // the symbol's id

    const Layout &layout_;
    const std::string &source_;
    PriceSeries series_;
    double lastNumber_;
    TimestampColumn asOne_;  // the dates as one series, should the symbol column not hold
    SymbolEvidence evidence_;
    bool abandoned_ = false;  // too many values for symbols
};

// Whether the date column is learned from the rows (it is not the prices).
inline bool LearnsDates(const Layout &layout) { return layout.column != layout.dateColumn; }

}  // namespace pricefile

#endif
