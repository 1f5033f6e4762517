// The rows a chart draws, in time order, each with its price and values.
#ifndef TAVREL_CHART_CHART_ROWS_H
#define TAVREL_CHART_CHART_ROWS_H

#include <cstddef>
#include <functional>

#include "RunPlan.h"
#include "TextInput.h"

namespace chart {

// `row` counts in file order (of the charted symbol's rows, when there are
// several); the values are NaN where the routines wrote none.
using ChartRow = std::function<void(double x, size_t row, float price, float filter, float oscillator)>;

// Reads the input again (ForEachChartPosition) for the x of each row; of the
// symbol numbered `symbol` (in order of appearance) when there are several.
void ForEachChartRow(const pricefile::TextInput &input, const pricefile::RunPlan &run, const ChartRow &each,
                     const std::function<void(size_t blocksDone, size_t blocks)> &progress, size_t symbol = 0);

}  // namespace chart

#endif
