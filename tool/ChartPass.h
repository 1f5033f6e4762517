// The chart's pass over the input: the rows in time order into an SVG.
#ifndef TAVREL_TOOL_CHART_PASS_H
#define TAVREL_TOOL_CHART_PASS_H

#include <string>

#include "CommandLine.h"
#include "Indicators.h"
#include "Layout.h"
#include "PriceSeries.h"
#include "Progress.h"
#include "TextInput.h"
#include "TimeOrderPlan.h"

namespace tool {

// The SVG; says on standard error when there is too little to draw.
std::string DrawChart(const pricefile::TextInput &input, uint64_t inputSize, const pricefile::Layout &layout,
                      const pricefile::PriceSeries &series, const pricefile::Indicators &values,
                      const pricefile::TimeOrderPlan &plan, const Settings &settings, Progress &progress,
                      const pricefile::SymbolGroups *groups = nullptr);  // then the first symbol only

}  // namespace tool

#endif
