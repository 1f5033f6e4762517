// Each row's place on a chart's x axis, in time order: read again from the
// file a checkpoint's block at a time, backwards through the file when it
// lists the newest row first.
#ifndef TAVREL_CHART_CHART_POSITIONS_H
#define TAVREL_CHART_CHART_POSITIONS_H

#include <cstddef>
#include <functional>

#include "Layout.h"
#include "PriceSeries.h"
#include "TextInput.h"
#include "TimeOrderPlan.h"

namespace chart {

// Calls `at(x, row)` for every row (counted in file order), in time order.
// Times are on the file's own clock: seconds since 1970 plus the zone offset
// the cells are written in. With `groups`, only for the rows of the symbol
// numbered `symbol` (`plan` being its chart's), `row` counting its rows.
void ForEachChartPosition(const pricefile::TextInput &input, const pricefile::Layout &layout,
                          const pricefile::PriceSeries &series, const pricefile::TimeOrderPlan &plan,
                          const std::function<void(double x, size_t row)> &at,
                          const std::function<void(size_t blocksDone, size_t blocks)> &progress,
                          const pricefile::SymbolGroups *groups = nullptr, size_t symbol = 0);

}  // namespace chart

#endif
