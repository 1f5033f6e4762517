/*
 * Turns the records of a price file into one PriceSeries. RowReader checks a record and picks out
 * its cells, and SeriesBuilder appends them, notes checkpoints and feeds the date cells to the
 * timestamp column. Finish then settles whether a symbol column proposed by content holds, and
 * hands the series over. One Add compares date numbers itself; the other two take what a
 * DateReader worked out within a piece and compare only across the joint. Rows must come in file
 * order, since checkpoints, symbol ids and the rising check build on the rows before.
 */
#include "PriceSeries.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include "BlankRow.h"
#include "DataError.h"
#include "Location.h"
#include "Numbers.h"
#include "OptionNeeded.h"
#include "PriceRows.h"
#include "Quoted.h"
#include "SymbolColumn.h"

namespace pricefile {
namespace {

std::string WhatIsWrong(NumberProblem problem) {
    switch (problem) {
        case NumberProblem::Empty: return "empty";
        // Such a cell is a number, only too large: 1e39 exceeds the largest float, about 3.4e38.
        case NumberProblem::OutOfRange: return "beyond the range of a single-precision float";
        default: return "not a number";
    }
}

std::string RaggedRow(const Location &where, size_t fields, const Layout &layout) {
    // A tab is spelled out, as it would not show between the quotes of the message.
    const char *name = layout.delimiter == '\t' ? "tab" : nullptr;
    const std::string delimiter = name ? name : std::string(1, layout.delimiter);
    return where.Prefix() + "the row has " + std::to_string(fields) + (fields == 1 ? " field" : " fields") +
           ", the header " + std::to_string(layout.names.size()) + " (fields are separated by '" + delimiter +
           "'; quote a field that holds one, or set --delimiter)";
}

}  // namespace

// False for a blank record, with `row` left as it was. The text cells are views that last only
// until the next record is read, so a caller copies what it keeps.
bool RowReader::Read(const Record &record, RowCells &row) {
    const Layout &layout = layout_;
    if (IsBlankRecord(record, layout.delimiter)) return false;
    const size_t count = SplitFields(record, layout.delimiter, source_, fields_, scratch_, layout.names.size());
    const std::vector<std::string_view> &fields = fields_;
    // Checked before any cell is taken: the column indexes below are only good for a row as wide
    // as the header.
    if (count != layout.names.size()) throw DataError(RaggedRow(Location{source_}.AtLine(record.line), count, layout));
    const NumberProblem problem = ParsePrice(fields[layout.column], layout.notation, row.price);
    if (problem != NumberProblem::None) {
        // --decimal is worth naming only where the other mark reads the cell.
        const bool otherMarkReads =
            problem == NumberProblem::NotANumber &&
            ParseNumber(fields[layout.column], Notation{layout.notation.thousands()}).has_value();
        throw DataError(
            Location{source_}.AtLine(record.line).AtColumn(layout.column + 1, layout.names[layout.column]).Prefix() +
            "\"" + Printable(fields[layout.column]) + "\" is " + WhatIsWrong(problem) +
            " (every cell of the price column must be a finite number, with '" +
            std::string(1, layout.notation.decimal) + "' as the decimal mark" +
            (otherMarkReads ? "; see --decimal)" : ")"));
    }
    if (layout.symbolColumn) row.symbol = fields[*layout.symbolColumn];
    // The evidence for a symbol column needs the date cell even where dates are not learned. In
    // other layouts date and time are not set here. Without a time column of its own, the layout
    // has timeColumn equal to dateColumn, and both views show the same cell.
    if (LearnsDates(layout) || layout.symbolsByContent) {
        row.date = fields[layout.dateColumn];
        row.time = fields[layout.timeColumn];
    }
    return true;
}

// Starting from minus infinity lets the first number pass the rising check without a special case.
// `asOne_` gets the same options as `series_.times`, so that Finish can put one in place of the
// other.
SeriesBuilder::SeriesBuilder(const Layout &layout, const std::string &source)
    : layout_(layout),
      source_(source),
      lastNumber_(-std::numeric_limits<double>::infinity()),
      asOne_({layout.timeColumn != layout.dateColumn, layout.datesByName}) {
    series_.times = TimestampColumn({layout.timeColumn != layout.dateColumn, layout.datesByName});
}

uint32_t SeriesBuilder::AddRow(const RowCells &row, Position at) {
    PriceSeries &series = series_;
    const Layout &layout = layout_;
    // Tested before the price is appended, while the size is still this row's index: rows 0, 4096,
    // 8192 and so on get a checkpoint.
    if (series.prices.size() % PriceSeries::kCheckpointRows == 0) series.checkpoints.push_back(at);
    series.prices.push_back(row.price);
    uint32_t symbol = 0;
    if (layout.symbolColumn && !abandoned_) {
        symbol = series.symbols.IdOf(row.symbol);
        series.symbolIds.push_back(symbol);
        if (layout.symbolsByContent) {
            evidence_.See(row.symbol, row.date);
            // The row that passes the limit still gets its id; later rows get none and return 0.
            // The ids then fall short of the prices, which is harmless because Finish drops them
            // or throws.
            abandoned_ = series.symbols.Count() > SymbolEvidence::kMostSymbols;
        }
    }
    return symbol;
}

void SeriesBuilder::Add(const RowCells &row, Position at) {
    PriceSeries &series = series_;
    const Layout &layout = layout_;
    const uint32_t symbol = AddRow(row, at);
    if (LearnsDates(layout)) {
        // The same dates learned as if all rows were one series, kept beside the dates by symbol
        // in case Finish rejects the column. Learning them later would take another pass over the
        // file.
        if (layout.symbolsByContent) asOne_.Learn(row.date, row.time, 0, at.line);
        series.times.Learn(row.date, row.time, symbol, at.line);
        if (series.numbersRise) {
            const auto number = ParseNumber(row.date, layout.notation);
            // Equal numbers pass: 5, 5, 7 keeps the flag, 7, 6 clears it. A cell that is no number
            // clears it too, and once cleared it stays so.
            series.numbersRise = number && *number >= lastNumber_;
            if (number) lastNumber_ = *number;
        }
    }
}

void SeriesBuilder::Add(const RowCells &row, Position at, const ReadDates &dates, bool pieceStart) {
    PriceSeries &series = series_;
    const Layout &layout = layout_;
    const uint32_t symbol = AddRow(row, at);
    if (LearnsDates(layout)) {
        if (layout.symbolsByContent) asOne_.Learn(dates.cell, row.date, row.time, 0, at.line);
        series.times.Learn(dates.cell, row.date, row.time, symbol, at.line);
        // Within a piece the reader compared each number with the one before.
        if (series.numbersRise) {
            // A DateReader starts each piece from minus infinity, so a fall across the joint shows
            // only here: after a piece ending in 9, a first row of 8 has `dates.number` set, yet 8
            // >= 9 fails.
            series.numbersRise = dates.number && (!pieceStart || dates.value >= lastNumber_);
            lastNumber_ = dates.value;
        }
    }
}

void SeriesBuilder::Add(const AlikeRows &rows, Position at) {
    PriceSeries &series = series_;
    const size_t count = rows.prices.size();
    // Without rows there is no `lines[0]` to read, and the first and last numbers may be left from
    // an earlier use.
    if (count == 0) return;
    constexpr size_t every = PriceSeries::kCheckpointRows;
    // Finds the first of these rows whose index in the series is a multiple of 4096, so it must
    // run before the prices are inserted. With 5000 rows held, 5000 % 4096 is 904 and k starts at
    // 3192, which is row 8192. The outer remainder turns 4096 into 0 when the series already
    // stands at a multiple.
    for (size_t k = (every - series.prices.size() % every) % every; k < count; k += every)
        series.checkpoints.push_back({at.offset + rows.offsets[k], at.line + static_cast<long>(rows.lines[k])});
    series.prices.insert(series.prices.end(), rows.prices.begin(), rows.prices.end());
    if (LearnsDates(layout_)) {
        series.times.LearnAlike(rows.first, rows.firstDate, rows.firstTime, at.line + static_cast<long>(rows.lines[0]),
                                rows.monthFirst.data(), rows.dayFirst.empty() ? nullptr : rows.dayFirst.data(), count);
        if (series.numbersRise) {
            // One flag speaks for all the rows: a DateReader that has met a fall or a non-number
            // does not start rising again.
            series.numbersRise = rows.numbers && rows.firstNumber >= lastNumber_;
            lastNumber_ = rows.lastNumber;
        }
    }
}

// The fields about the first row need no reset, as Add overwrites them when `prices` is empty. The
// vectors keep their capacity for the next piece.
void AlikeRows::Clear() {
    prices.clear();
    offsets.clear();
    lines.clear();
    monthFirst.clear();
    dayFirst.clear();
}

// False leaves the rows as they were, and the caller then reads the whole piece again row by row.
// Later cells are held against the first only if that one was read as a date.
bool AlikeRows::Add(const RowCells &row, const ReadDates &dates, uint32_t offset, uint32_t line) {
    const TimestampColumn::ReadCell &cell = dates.cell;
    if (prices.empty()) {
        first = cell;
        // Copied, since the row's views do not outlive its record.
        firstDate.assign(row.date);
        firstTime.assign(row.time);
        firstNumber = dates.value;
    } else if (first.read && !(cell.read && cell.shape == first.shape && cell.separator == first.separator &&
                               cell.yearDigits == first.yearDigits)) {
        return false;
    }
    prices.push_back(row.price);
    offsets.push_back(offset);
    lines.push_back(line);
    monthFirst.push_back(cell.monthFirst);
    if (first.shape == DateShape::YearLast) dayFirst.push_back(cell.dayFirst);
    numbers = dates.number;
    lastNumber = dates.value;
    return true;
}

DateReader::DateReader(const Layout &layout)
    : layout_(layout),
      options_({layout.timeColumn != layout.dateColumn, layout.datesByName}),
      last_(-std::numeric_limits<double>::infinity()) {}

// Carries the last number from call to call, so it must see a piece's rows in order, each once.
ReadDates DateReader::Read(const RowCells &row) {
    ReadDates dates;
    if (!LearnsDates(layout_)) return dates;
    dates.cell = TimestampColumn::Read(options_, row.date, row.time);
    if (rising_) {
        const auto number = ParseNumber(row.date, layout_.notation);
        rising_ = number && *number >= last_;
        if (number) last_ = *number;
        dates.number = rising_;
        dates.value = last_;
    }
    return dates;
}

void SeriesBuilder::Expect(size_t rows) {
    try {
        // `rows` is the total expected, not an addition. A guess too low costs only further
        // growth.
        series_.prices.reserve(rows);
        if (layout_.symbolColumn) series_.symbolIds.reserve(rows);
    } catch (const std::exception &) {  // too much for this address space: grown as it comes
    }
}

PriceSeries SeriesBuilder::Finish() {
    PriceSeries &series = series_;
    const Location file{source_};
    // A column proposed by its first rows that the whole file does not bear out: one series, unless those rows
    // took turns on the same dates or started over, when the results likely depend on it and only the user knows.
    if (layout_.symbolsByContent &&
        (abandoned_ || !evidence_.Confirmed(series.times, asOne_, series.symbols.Count()))) {
        // Only a column that the first rows bore out is worth a question; otherwise the rows
        // quietly become one series.
        if (layout_.symbolsInFirstRows) {
            const std::string &name = layout_.names[*layout_.symbolColumn];
            throw OptionNeeded(file.Prefix() + "the first rows read the column " + Quoted(name) +
                                   " as symbols, a series each, but the whole file does not (" +
                                   evidence_.Unconfirmed(series.times, series.symbols) + "); say which with " +
                                   OptionSlot(Undecided::SymbolColumn, name) + " (a series each) or " +
                                   OptionSlot(Undecided::SymbolColumn, "none") + " (one series)",
                               Undecided::SymbolColumn, {name, "none"});
        }
        series.times = std::move(asOne_);
        // With no symbols left, the check below drops the row ids as well.
        series.symbols = SymbolIds();
    }
    if (series.symbols.Count() <= 1) {  // one symbol: one series, as without the column
        // Swapping with an empty vector gives the memory back, where clear() would keep it.
        std::vector<uint32_t>().swap(series.symbolIds);
    }
    if (series.prices.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw DataError(file.Prefix() + "too many rows (at most " +
                        std::to_string(std::numeric_limits<int32_t>::max()) + "); split the file");
    // Moves the series out, so the builder is spent and Finish can be called only once.
    return std::move(series);
}

PriceSeries ReadPriceSeries(const TextInput &input, const Layout &layout, const ReportProgress &progress,
                            unsigned threads) {
    if (threads > 1) return ReadPriceSeriesInPieces(input, layout, progress, threads);
    RecordReader reader(input.bytes, input.name, layout.rows, layout.delimiter);
    Record record;
    RowReader rows(layout, input.name);
    SeriesBuilder series(layout, input.name);
    RowCells row;
    while (reader.Next(record)) {
        if (!rows.Read(record, row)) continue;
        // Reports before the row is added, at the rows that get a checkpoint. Bytes count from the
        // first row, leaving out what precedes it.
        if (series.Rows() % PriceSeries::kCheckpointRows == 0)
            progress(reader.BytesRead() - layout.rows.offset, series.Rows());
        series.Add(row, {record.offset, record.line});
    }
    return series.Finish();
}

}  // namespace pricefile
