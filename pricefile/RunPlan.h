// One run over a price file, as the tool and the web page's engine both run
// it: the layout, the first pass, the order of computing (by symbol, or by
// time), both indicators, and at the end the CSV. The caller owns the input
// (a file, bytes in memory) and where the notes for the user go.
#ifndef TAVREL_PRICEFILE_RUN_PLAN_H
#define TAVREL_PRICEFILE_RUN_PLAN_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ByteStream.h"
#include "Indicators.h"
#include "Layout.h"
#include "PriceSeries.h"
#include "Symbols.h"
#include "TextInput.h"
#include "TimeOrderPlan.h"

namespace pricefile {

struct RunOptions {
    std::optional<char> delimiter, decimal;
    std::string column;  // empty: the default
    LayoutChoices layout;
    ComputeOrder order = ComputeOrder::Time;
    int32_t period = 10, highPassPeriod = 48;
    bool chart = false;    // a chart is asked for: the notes say which symbol it draws
    unsigned threads = 1;  // for the writing; the bytes are the same with any number
};

// A line for the user, without the program's name in front.
using Note = std::function<void(const std::string &text)>;

struct RunPlan {
    Layout layout;
    PriceSeries series;  // prices in file order, or grouped by symbol, each in time order
    TimeOrderPlan plan;  // for the first symbol when there are several
    Indicators values;
    std::optional<SymbolGroups> groups;
    int32_t period = 10, highPassPeriod = 48;  // as the values were computed
    unsigned threads = 1;

    const SymbolGroups *Groups() const { return groups ? &*groups : nullptr; }
    // A chart's rows and plan: of the symbol numbered `symbol`, when there are several.
    size_t ChartRowCount(size_t symbol = 0) const {
        return groups ? groups->symbols[symbol].count : series.prices.size();
    }
    TimeOrderPlan ChartPlan(size_t symbol = 0) const;
};

// Everything up to the writing. `afterFirstPass` runs as soon as the prices
// are read, before any note about them. Throws DataError, OptionNeeded.
RunPlan PlanRun(const TextInput &input, const RunOptions &options, const Note &note, const ReportProgress &progress,
                const std::function<void()> &afterFirstPass = {});

// The second pass: every row back with its two cells. Throws DataError, also
// when the input no longer matches the values (it changed meanwhile).
void WriteRun(const TextInput &input, const RunPlan &run, ByteSink &output, const ReportProgress &progress);

}  // namespace pricefile

#endif
