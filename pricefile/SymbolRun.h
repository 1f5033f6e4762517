// Computing a file of several symbols: each its own series.
#ifndef TAVREL_PRICEFILE_SYMBOL_RUN_H
#define TAVREL_PRICEFILE_SYMBOL_RUN_H

#include <cstdint>

#include "Indicators.h"
#include "Layout.h"
#include "PriceSeries.h"
#include "Symbols.h"
#include "TimeOrderPlan.h"

namespace pricefile {

// Groups the first pass's rows by symbol, plans each symbol's order (a note
// for the user says how), and computes both indicators over each. Leaves
// series.prices grouped by symbol, each in time order; frees the row ids.
struct SymbolRun {
    SymbolGroups groups;
    TimeOrderPlan chart;  // for the first symbol, the one a chart draws
    Indicators values;
};
SymbolRun ComputeBySymbol(PriceSeries &series, const Layout &layout, ComputeOrder order, int32_t period,
                          int32_t highPassPeriod);

// The x axis and order of a chart of the symbol numbered `symbol` (in order of
// appearance), from the first pass's times of it; without the notes.
TimeOrderPlan SymbolChartPlan(const PriceSeries &series, const SymbolGroups &groups, size_t symbol);

}  // namespace pricefile

#endif
