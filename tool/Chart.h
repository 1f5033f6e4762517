// An SVG chart of a run: the price and the filter line above, the
// oscillator and its zero line below, on a shared x axis, drawn as the chart
// model decides them.
#ifndef TAVREL_TOOL_CHART_H
#define TAVREL_TOOL_CHART_H

#include <iosfwd>
#include <string>

#include "ChartModel.h"

namespace tool {

using pricefile::AxisKind;

// Header text, decoded to UTF-8 by the caller; anything else is replaced when drawn.
struct ChartLabels {
    std::string title, priceName;
    std::string xName = {};  // the first column's name, under the x axis ("row" for Rows when empty)
};

// The SVG of a chart: a chart that says so when the model has nothing to draw.
void WriteChartSvg(std::ostream &svg, const chart::ChartModel &model, const ChartLabels &labels);

}  // namespace tool

#endif
