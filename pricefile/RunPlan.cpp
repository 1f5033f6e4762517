/*
 * Runs a price file in two passes: PlanRun settles the layout, reads the prices and computes both
 * indicators, then WriteRun reads the input again and writes the values beside their rows. The
 * RunPlan carries the layout, row checkpoints and values from one to the other, so the input has
 * to stay unchanged in between. An order the file leaves undecided stops PlanRun with
 * OptionNeeded, before any CSV is written.
 */
#include "RunPlan.h"

#include <algorithm>

#include "CsvWriter.h"
#include "DataError.h"
#include "OptionNeeded.h"
#include "SymbolRun.h"

namespace pricefile {

RunPlan PlanRun(const TextInput &input, const RunOptions &options, const Note &note, const ReportProgress &progress,
                const std::function<void()> &afterFirstPass) {
    RunPlan run;
    run.threads = options.threads;
    run.period = options.period;
    run.highPassPeriod = options.highPassPeriod;
    run.layout = ReadLayout(input, options.delimiter, options.decimal, options.column, options.layout);
    for (const std::string *text : {&run.layout.headerNote, &run.layout.columnNote, &run.layout.decimalNote})
        if (!text->empty()) note(*text);
    run.series = ReadPriceSeries(input, run.layout, progress, options.threads);
    if (afterFirstPass) afterFirstPass();
    // With symbols the values come back computed, along with the groups; without them only the
    // order is planned here, and Compute waits until a refusal is ruled out.
    if (!run.series.symbolIds.empty()) {
        SymbolRun bySymbol =
            ComputeBySymbol(run.series, run.layout, options.order, options.period, options.highPassPeriod);
        run.plan = std::move(bySymbol.chart);
        run.values = std::move(bySymbol.values);
        run.groups = std::move(bySymbol.groups);
    } else {
        run.plan = PlanTimeOrder(run.series, run.layout, options.order);
    }
    if (!run.plan.refusal.empty()) throw OptionNeeded(input.name + ": " + run.plan.refusal, Undecided::Order, {"file"});
    if (!run.plan.note.empty()) note(input.name + ": " + run.plan.note);
    if (!run.groups) {
        run.values =
            Compute(run.series.prices, options.period, options.highPassPeriod, run.plan.reversed, options.threads);
        if (run.plan.reversed)
            std::reverse(run.series.prices.begin(), run.series.prices.end());  // file order for the chart
    } else if (options.chart) {
        note(input.name + ": the chart draws the first symbol, \"" + run.groups->symbols[0].name + "\"");
    }
    return run;
}

TimeOrderPlan RunPlan::ChartPlan(size_t symbol) const {
    // The stored plan already belongs to symbol 0, so only later symbols need one worked out.
    return groups && symbol > 0 ? SymbolChartPlan(series, *groups, symbol) : plan;
}

void WriteRun(const TextInput &input, const RunPlan &run, ByteSink &output, const ReportProgress &progress) {
    const RowChunks chunks{&run.series.checkpoints, PriceSeries::kCheckpointRows, run.threads};
    // The row count is known only after writing, so output may already hold rows when this throws.
    if (WriteCsv(input, run.layout, run.values, output, progress, run.Groups(), chunks) != run.values.filter.size())
        throw DataError(input.name +
                        ": the file changed while it was being read (run again once nothing else writes to it)");
}

}  // namespace pricefile
