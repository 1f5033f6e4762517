// The chart's pass over the input: the rows in time order into an SVG.
#ifndef TAVREL_TOOL_CHART_PASS_H
#define TAVREL_TOOL_CHART_PASS_H

#include <functional>
#include <string>

#include "ChartModel.h"
#include "RunPlan.h"
#include "TextInput.h"

namespace tool {

// The SVG of `model`, a chart of `run`, titled with the run's column and
// periods; `note` says when there is too little to draw.
std::string ChartSvg(const std::string &inputName, const pricefile::RunPlan &run, const chart::ChartModel &model,
                     const pricefile::Note &note);

// The SVG of the run (of the first symbol, when there are several).
std::string DrawChart(const pricefile::TextInput &input, const pricefile::RunPlan &run, const pricefile::Note &note,
                      const std::function<void(size_t blocksDone, size_t blocks)> &progress);

}  // namespace tool

#endif
