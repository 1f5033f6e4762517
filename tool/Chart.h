// An SVG chart of a run: the price and the filter line above, the
// oscillator and its zero line below, on a shared x axis.
#ifndef TAVREL_TOOL_CHART_H
#define TAVREL_TOOL_CHART_H

#include <cstddef>
#include <string>
#include <vector>

namespace tool {

enum class AxisKind { Dates, Numbers, RowNumbers };

struct XAxis {
    AxisKind kind;
    std::string label;
    std::vector<double> values;  // days since 1970-01-01 for dates
};

struct ChartSeries {
    std::string title;
    std::string priceLabel, filterLabel, oscillatorLabel;
    std::vector<float> price, filter, oscillator;
    size_t firstValue;  // filter and oscillator start here
    size_t settled;     // from here on they no longer show the start from zero
};

// The x axis from the first column: ISO dates, else numbers (either rising),
// else row numbers.
XAxis AxisFromColumn(const std::string &name, const std::vector<std::string> &cells);
XAxis RowAxis(size_t rows);

std::string RenderChart(const XAxis &axis, const ChartSeries &series);

}  // namespace tool

#endif
