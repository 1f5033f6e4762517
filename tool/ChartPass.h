// The chart's pass over the input: the rows in time order into an SVG.
#ifndef TAVREL_TOOL_CHART_PASS_H
#define TAVREL_TOOL_CHART_PASS_H

#include <cstdint>
#include <functional>
#include <string>

#include "ChartRows.h"
#include "RunPlan.h"
#include "TextInput.h"

namespace tool {

// The SVG (of the first symbol, when there are several); `note` says when
// there is too little to draw, and `alsoEach` gets every row drawn.
std::string DrawChart(const pricefile::TextInput &input, const pricefile::RunPlan &run, int32_t period,
                      int32_t highPassPeriod, const pricefile::Note &note,
                      const std::function<void(size_t blocksDone, size_t blocks)> &progress,
                      const chart::ChartRow &alsoEach = {});

}  // namespace tool

#endif
