#include "ChartPass.h"

#include <sstream>

#include "Chart.h"

namespace tool {

std::string DrawChart(const pricefile::TextInput &input, const pricefile::RunPlan &run, int32_t period,
                      int32_t highPassPeriod, const pricefile::Note &note,
                      const std::function<void(size_t blocksDone, size_t blocks)> &progress,
                      const chart::ChartRow &alsoEach) {
    const size_t n = run.ChartRowCount();
    const pricefile::Layout &layout = run.layout;
    const std::string &name = layout.names[layout.column];
    ChartLabels labels{name + ": median filter (period " + std::to_string(period) + ") and oscillator (high-pass period " +
                           std::to_string(highPassPeriod) + ")",
                       name, run.plan.axis == AxisKind::Rows ? "" : layout.names[layout.dateColumn]};
    ChartBuilder builder(n, run.plan.axis, labels, period, highPassPeriod);
    chart::ForEachChartRow(
        input, run,
        [&](double x, size_t row, float price, float filter, float oscillator) {
            builder.Add(x, price, filter, oscillator);
            if (alsoEach) alsoEach(x, row, price, filter, oscillator);
        },
        progress);
    if (!ChartBuilder::HasSomethingToDraw(n) && note)
        note(input.name + ": nothing to draw: " + std::to_string(n) + " data rows, and a chart needs at least " +
             std::to_string(ChartBuilder::kFewestRows));
    std::ostringstream svg;
    builder.Write(svg);
    return svg.str();
}

}  // namespace tool
