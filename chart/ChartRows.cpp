/*
 * Joins the x of each charted row, from ForEachChartPosition, with its price and indicator values,
 * which are looked up in the arrays the run holds.
 */
#include "ChartRows.h"

#include <limits>

#include "ChartPositions.h"

namespace chart {

void ForEachChartRow(const pricefile::TextInput &input, const pricefile::RunPlan &run, const ChartRow &each,
                     const std::function<void(size_t blocksDone, size_t blocks)> &progress, size_t symbol) {
    const pricefile::SymbolGroups *groups = run.Groups();
    const pricefile::Indicators &values = run.values;
    const float none = std::numeric_limits<float>::quiet_NaN();
    ForEachChartPosition(
        input, run.layout, run.series, run.ChartPlan(symbol),
        [&](double x, size_t row) {
            const size_t at = groups ? groups->symbols[symbol].IndexOf(row) : values.IndexOfRow(row);
            const bool written = pricefile::Indicators::IsWritten(groups ? groups->symbols[symbol].TimeIndex(row) : at);
            // With groups, prices share the index of the values; without them, prices go by file
            // row and values by IndexOfRow, so `at` and `row` can't be swapped.
            const float price = run.series.prices[groups ? at : row];
            each(x, row, price, written ? values.filter[at] : none, written ? values.oscillator[at] : none);
        },
        progress, groups, symbol);
}

}  // namespace chart
