// What the first column (the dates, with a time column beside them) says on
// each charted row, as the file writes it: for a chart's readout.
#ifndef TAVREL_ENGINE_ROW_LABELS_H
#define TAVREL_ENGINE_ROW_LABELS_H

#include <cstdint>
#include <string>
#include <vector>

#include "Layout.h"
#include "Symbols.h"
#include "TextInput.h"

namespace engine {

struct RowLabels {
    std::string text;            // every label, one after the other
    std::vector<uint32_t> ends;  // where each ends in text
};

// The labels of the series' rows (the symbol's numbered `symbol`, with groups), counted
// as the chart counts them, in file order. Throws DataError.
RowLabels ReadRowLabels(const pricefile::TextInput &input, const pricefile::Layout &layout,
                        const pricefile::SymbolGroups *groups, size_t symbol);

}  // namespace engine

#endif
