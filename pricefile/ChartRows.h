// The rows a chart draws, in time order, each with its price and values.
#ifndef TAVREL_PRICEFILE_CHART_ROWS_H
#define TAVREL_PRICEFILE_CHART_ROWS_H

#include <cstddef>
#include <functional>

#include "RunPlan.h"
#include "TextInput.h"

namespace pricefile {

// `row` counts in file order (of the first symbol's rows, when there are
// several); the values are NaN where the routines wrote none.
using ChartRow = std::function<void(double x, size_t row, float price, float filter, float oscillator)>;

// Reads the input again (ForEachChartPosition) for the x of each row.
void ForEachChartRow(const TextInput &input, const RunPlan &run, const ChartRow &each,
                     const std::function<void(size_t blocksDone, size_t blocks)> &progress);

}  // namespace pricefile

#endif
