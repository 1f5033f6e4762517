// What the charted rows' cells say as the file writes them, for a chart's
// readout: each row's first column (the dates, with a time column beside
// them), and the most decimals its prices are written with.
#ifndef TAVREL_ENGINE_ROW_TEXT_H
#define TAVREL_ENGINE_ROW_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Layout.h"
#include "Symbols.h"
#include "TextInput.h"

namespace engine {

struct RowText {
    std::string labels;          // every label, one after the other
    std::vector<uint32_t> ends;  // where each ends in labels
    // Of the cells the tool reads as prices, an exponent counted in (2.5e-5
    // has 6, 1.5E+3 none); 0 when none has any.
    size_t priceDecimals = 0;
};

// In one pass: the series' rows (the symbol's numbered `symbol`, with groups),
// counted as the chart counts them, in file order; their labels only with
// `labels`. Throws DataError.
RowText ReadRowText(const pricefile::TextInput &input, const pricefile::Layout &layout,
                    const pricefile::SymbolGroups *groups, size_t symbol, bool labels);

}  // namespace engine

#endif
