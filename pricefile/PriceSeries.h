// The first pass over a price file: every row's price, where to start reading
// again every so many rows, and what the first column says about time.
#ifndef TAVREL_PRICEFILE_PRICE_SERIES_H
#define TAVREL_PRICEFILE_PRICE_SERIES_H

#include <cstddef>
#include <vector>

#include "CsvReader.h"
#include "Layout.h"
#include "TextInput.h"
#include "Timestamps.h"

namespace pricefile {

struct PriceSeries {
    static constexpr size_t kCheckpointRows = 4096;

    std::vector<float> prices;          // 4 bytes a row, in file order
    std::vector<Position> checkpoints;  // of every kCheckpointRows-th row
    TimestampColumn times;              // the first column, unless it holds the prices
    bool numbersRise = true;            // the first column's cells are numbers that never fall
};

// Throws DataError for a row whose fields do not match the header, a price
// that is not a finite single, or more rows than an int32_t counts.
PriceSeries ReadPriceSeries(const TextInput &input, const Layout &layout, const ReportProgress &progress);

}  // namespace pricefile

#endif
