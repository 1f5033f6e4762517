#include "ChartPass.h"

#include <cstdio>
#include <limits>
#include <sstream>

#include "ChartPositions.h"
#include "Chart.h"

namespace tool {

std::string DrawChart(const pricefile::TextInput &input, uint64_t inputSize, const pricefile::Layout &layout,
                      const pricefile::PriceSeries &series, const pricefile::Indicators &values,
                      const pricefile::TimeOrderPlan &plan, const Settings &settings, Progress &progress,
                      const pricefile::SymbolGroups *groups) {
    const size_t n = groups ? groups->symbols[0].count : series.prices.size();
    const std::string &name = layout.names[layout.column];
    const std::string period = std::to_string(settings.period), highPass = std::to_string(settings.highPassPeriod);
    ChartLabels labels{
        name + ": median filter (period " + period + ") and oscillator (high-pass period " + highPass + ")", name,
        plan.axis == AxisKind::Rows ? "" : layout.names[layout.dateColumn]};
    ChartBuilder chart(n, plan.axis, labels, settings.period, settings.highPassPeriod);
    const float none = std::numeric_limits<float>::quiet_NaN();
    pricefile::ForEachChartPosition(
        input, layout, series, plan,
        [&](double x, size_t row) {
            const size_t at = groups ? groups->symbols[0].IndexOf(row) : values.IndexOfRow(row);
            const bool written = pricefile::Indicators::IsWritten(groups ? groups->symbols[0].TimeIndex(row) : at);
            const float price = series.prices[groups ? at : row];
            chart.Add(x, price, written ? values.filter[at] : none, written ? values.oscillator[at] : none);
        },
        [&](size_t done, size_t blocks) {
            progress.Update(inputSize * done / blocks, done * pricefile::PriceSeries::kCheckpointRows);
        },
        groups);
    if (!ChartBuilder::HasSomethingToDraw(n))
        std::fprintf(stderr, "tavrel: %s: nothing to draw: %zu data rows, and a chart needs at least %zu\n",
                     input.name.c_str(), n, ChartBuilder::kFewestRows);
    std::ostringstream svg;
    chart.Write(svg);
    return svg.str();
}

}  // namespace tool
