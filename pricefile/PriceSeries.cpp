#include "PriceSeries.h"

#include <cstdint>
#include <limits>
#include <string>

#include "BlankRow.h"
#include "DataError.h"
#include "Location.h"
#include "Numbers.h"

namespace pricefile {
namespace {

std::string WhatIsWrong(NumberProblem problem) {
    switch (problem) {
        case NumberProblem::Empty: return "empty";
        case NumberProblem::OutOfRange: return "beyond the range of a single-precision float";
        default: return "not a number";
    }
}

std::string RaggedRow(const Location &where, size_t fields, const Layout &layout) {
    const char *name = layout.delimiter == '\t' ? "tab" : nullptr;
    const std::string delimiter = name ? name : std::string(1, layout.delimiter);
    return where.Prefix() + "the row has " + std::to_string(fields) + (fields == 1 ? " field" : " fields") +
           ", the header " + std::to_string(layout.names.size()) + " (fields are separated by '" + delimiter +
           "'; quote a field that holds one, or set --delimiter)";
}

}  // namespace

PriceSeries ReadPriceSeries(const TextInput &input, const Layout &layout, const ReportProgress &progress) {
    const Location file{input.name};
    RecordReader reader(input.bytes, input.name, layout.rows, layout.delimiter);
    Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    PriceSeries series;
    series.times = TimestampColumn({layout.timeColumn != layout.dateColumn, layout.datesByName});
    double lastNumber = -std::numeric_limits<double>::infinity();
    const bool learnDates = layout.column != layout.dateColumn;
    size_t firstSymbolRows = 0;
    while (reader.Next(record)) {
        if (IsBlankRecord(record, layout.delimiter)) continue;
        const size_t row = series.prices.size();
        if (row % PriceSeries::kCheckpointRows == 0) {
            series.checkpoints.push_back({record.offset, record.line});
            if (layout.symbolColumn) series.firstSymbolRowsBefore.push_back(firstSymbolRows);
            progress(reader.BytesRead() - layout.rows.offset, row);
        }
        const size_t count = SplitFields(record, layout.delimiter, input.name, fields, scratch, layout.names.size());
        if (count != layout.names.size()) throw DataError(RaggedRow(file.AtLine(record.line), count, layout));
        float price = 0;
        const NumberProblem problem = ParsePrice(fields[layout.column], layout.notation, price);
        if (problem != NumberProblem::None) {
            // --decimal is worth naming only where the other mark reads the cell.
            const bool otherMarkReads =
                problem == NumberProblem::NotANumber &&
                ParseNumber(fields[layout.column], Notation{layout.notation.thousands()}).has_value();
            throw DataError(file.AtLine(record.line).AtColumn(layout.column + 1, layout.names[layout.column]).Prefix() +
                            "\"" + Printable(fields[layout.column]) + "\" is " + WhatIsWrong(problem) +
                            " (every cell of the price column must be a finite number, with '" +
                            std::string(1, layout.notation.decimal) + "' as the decimal mark" +
                            (otherMarkReads ? "; see --decimal)" : ")"));
        }
        series.prices.push_back(price);
        uint32_t symbol = 0;
        if (layout.symbolColumn) {
            symbol = series.symbols.IdOf(fields[*layout.symbolColumn]);
            series.symbolIds.push_back(symbol);
            firstSymbolRows += symbol == 0;
        }
        if (learnDates) {
            series.times.Learn(fields[layout.dateColumn], fields[layout.timeColumn], symbol, record.line);
            if (series.numbersRise) {
                const auto number = ParseNumber(fields[layout.dateColumn], layout.notation);
                series.numbersRise = number && *number >= lastNumber;
                if (number) lastNumber = *number;
            }
        }
    }
    if (series.symbols.Count() <= 1) {  // one symbol: one series, as without the column
        std::vector<uint32_t>().swap(series.symbolIds);
        series.firstSymbolRowsBefore.clear();
    }
    if (series.prices.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw DataError(file.Prefix() + "too many rows (at most " + std::to_string(std::numeric_limits<int32_t>::max()) +
                        "); split the file");
    return series;
}

}  // namespace pricefile
