// The first pass over a price file: every row's price, where to start reading
// again every so many rows, and what the first column says about time.
#ifndef TAVREL_PRICEFILE_PRICE_SERIES_H
#define TAVREL_PRICEFILE_PRICE_SERIES_H

#include <cstddef>
#include <vector>

#include "CsvReader.h"
#include "Layout.h"
#include "Symbols.h"
#include "TextInput.h"
#include "Timestamps.h"

namespace pricefile {

struct PriceSeries {
    static constexpr size_t kCheckpointRows = 4096;

    std::vector<float> prices;          // 4 bytes a row, in file order
    std::vector<Position> checkpoints;  // of every kCheckpointRows-th row
    TimestampColumn times;              // the date column, unless it holds the prices
    bool numbersRise = true;            // the date column's cells are numbers that never fall
    // With a symbol column of more than one symbol: each row's symbol (4 bytes a row).
    SymbolIds symbols;
    std::vector<uint32_t> symbolIds;
};

// Throws DataError for a row whose fields do not match the header, a price
// that is not a finite single, or more rows than an int32_t counts.
// With more than one thread, the rows are read in pieces on that many, the
// same series and the same errors.
PriceSeries ReadPriceSeries(const TextInput &input, const Layout &layout, const ReportProgress &progress,
                            unsigned threads = 1);
PriceSeries ReadPriceSeriesInPieces(const TextInput &input, const Layout &layout, const ReportProgress &progress,
                                    unsigned threads);

}  // namespace pricefile

#endif
