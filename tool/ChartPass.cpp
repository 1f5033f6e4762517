/*
 * Makes the SVG text of a run's chart: DrawChart builds the model from the input, and ChartSvg
 * labels it and returns the whole drawing as one string.
 */
#include "ChartPass.h"

#include <sstream>

#include "Chart.h"

namespace tool {

std::string ChartSvg(const std::string &inputName, const pricefile::RunPlan &run, const chart::ChartModel &model,
                     const pricefile::Note &note) {
    const pricefile::Layout &layout = run.layout;
    const std::string &name = layout.names[layout.column];
    // A Rows axis gets an empty name, which WriteChartSvg replaces with "row", and dateColumn is
    // used as an index only for the other kinds.
    const ChartLabels labels{name + ": median filter (period " + std::to_string(run.period) +
                                 ") and oscillator (high-pass period " + std::to_string(run.highPassPeriod) + ")",
                             name, model.Kind() == AxisKind::Rows ? "" : layout.names[layout.dateColumn]};
    const size_t n = run.ChartRowCount();
    // An empty note is skipped, and the drawing is made either way.
    if (!chart::ChartModel::HasSomethingToDraw(n) && note)
        note(inputName + ": nothing to draw: " + std::to_string(n) + " data rows, and a chart needs at least " +
             std::to_string(chart::ChartModel::kFewestRows));
    std::ostringstream svg;
    WriteChartSvg(svg, model, labels);
    return svg.str();
}

std::string DrawChart(const pricefile::TextInput &input, const pricefile::RunPlan &run, const pricefile::Note &note,
                      const std::function<void(size_t blocksDone, size_t blocks)> &progress) {
    return ChartSvg(input.name, run, chart::BuildChart(input, run, false, progress), note);
}

}  // namespace tool
