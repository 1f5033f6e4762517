#include "Run.h"

#include <algorithm>
#include <cstdio>

#include "ChartPass.h"
#include "CsvWriter.h"
#include "DescriptorStream.h"
#include "Errors.h"
#include "Indicators.h"
#include "InputFile.h"
#include "Layout.h"
#include "PriceSeries.h"
#include "Progress.h"
#include "SymbolRun.h"
#include "Targets.h"
#include "TimeOrderPlan.h"

namespace tool {

int Run(const Settings &settings) {
    if (settings.input.empty() && IsTerminal(0))
        throw UsageError("no FILE given and standard input is a terminal; give a CSV file (or - to type one)");
    const InputFile file(settings.input.empty() ? "-" : settings.input);
    Targets targets(settings.output, settings.chart, file);
    DescriptorSource bytes(file.Descriptor(), file.Name());
    const pricefile::TextInput input{bytes, file.Name(), file.Start(), file.TextEncoding(), file.ByteOrderMark()};

    Progress progress(file.Size(), targets.HasChart() ? 3 : 2);
    auto report = [&](uint64_t done, uint64_t rows) { progress.Update(done, rows); };
    progress.StartPass("reading");
    const pricefile::Layout layout = pricefile::ReadLayout(input, settings.delimiter, settings.decimal, settings.column, settings.layout);
    for (const std::string *note : {&layout.columnNote, &layout.decimalNote})
        if (!note->empty()) std::fprintf(stderr, "tavrel: %s\n", note->c_str());
    pricefile::PriceSeries series = pricefile::ReadPriceSeries(input, layout, report);
    file.CheckUnchanged();
    progress.Clear();  // before any note
    std::optional<pricefile::SymbolRun> bySymbol;
    if (!series.symbolIds.empty())
        bySymbol = pricefile::ComputeBySymbol(series, layout, settings.order, settings.period, settings.highPassPeriod);
    const pricefile::TimeOrderPlan plan =
        bySymbol ? bySymbol->chart : pricefile::PlanTimeOrder(series, layout, settings.order);
    if (!plan.note.empty()) std::fprintf(stderr, "tavrel: %s: %s\n", file.Name().c_str(), plan.note.c_str());
    const pricefile::SymbolGroups *groups = bySymbol ? &bySymbol->groups : nullptr;
    const pricefile::Indicators values =
        bySymbol ? std::move(bySymbol->values)
                 : pricefile::Compute(series.prices, settings.period, settings.highPassPeriod, plan.reversed);
    if (plan.reversed && !groups) std::reverse(series.prices.begin(), series.prices.end());  // file order for the chart
    if (groups && targets.HasChart())
        std::fprintf(stderr, "tavrel: %s: the chart draws the first symbol, \"%s\"\n", file.Name().c_str(),
                     groups->symbols[0].name.c_str());

    std::string svg;
    if (targets.HasChart()) {
        progress.StartPass("charting");
        svg = DrawChart(input, file.Size(), layout, series, values, plan, settings, progress, groups);
        file.CheckUnchanged();
    }
    targets.Write(
        [&](int descriptor, const std::string &what) {
            progress.StartPass("writing");
            DescriptorSink sink(descriptor, what);
            if (pricefile::WriteCsv(input, layout, values, sink, report, groups) != values.filter.size())
                throw file.Changed();
            file.CheckUnchanged();
        },
        svg);
    return 0;
}

}  // namespace tool
