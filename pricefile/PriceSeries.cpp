#include "PriceSeries.h"

#include <cstdint>
#include <limits>
#include <string>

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
    double lastNumber = -std::numeric_limits<double>::infinity();
    const bool learnFirstColumn = layout.column != 0;
    while (reader.Next(record)) {
        if (record.text.empty()) continue;
        const size_t row = series.prices.size();
        if (row % PriceSeries::kCheckpointRows == 0) {
            series.checkpoints.push_back({record.offset, record.line});
            progress(reader.BytesRead() - layout.rows.offset, row);
        }
        const size_t count = SplitFields(record, layout.delimiter, input.name, fields, scratch, layout.names.size());
        if (count != layout.names.size()) throw DataError(RaggedRow(file.AtLine(record.line), count, layout));
        float price = 0;
        const NumberProblem problem = ParsePrice(fields[layout.column], layout.notation, price);
        if (problem != NumberProblem::None)
            throw DataError(file.AtLine(record.line).AtColumn(layout.column + 1, layout.names[layout.column]).Prefix() +
                            "\"" + Printable(fields[layout.column]) + "\" is " + WhatIsWrong(problem) +
                            " (every cell of the price column must be a finite number, with '" +
                            std::string(1, layout.notation.decimal) + "' as the decimal mark; see --decimal)");
        series.prices.push_back(price);
        if (learnFirstColumn) {
            series.times.Learn(fields[0]);
            if (series.numbersRise) {
                const auto number = ParseNumber(fields[0], layout.notation);
                series.numbersRise = number && *number >= lastNumber;
                if (number) lastNumber = *number;
            }
        }
    }
    if (series.prices.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw DataError(file.Prefix() + "too many rows (at most " + std::to_string(std::numeric_limits<int32_t>::max()) +
                        "); split the file");
    return series;
}

}  // namespace pricefile
