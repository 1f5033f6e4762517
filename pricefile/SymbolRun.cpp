/*
 * Computes both indicators separately for each symbol of a file whose rows may be interleaved.
 * ComputeBySymbol counts the rows of each symbol, lays the groups end to end, settles each one's
 * direction and the chart's notes, then moves the prices into their groups and filters each slice.
 * Counts must be complete before offsets, and offsets before the prices move. It consumes its
 * input: series.symbolIds ends empty and series.prices ends grouped, so the file order is gone
 * afterwards.
 */
#include "SymbolRun.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Quoted.h"
#include "TavrelFilter.h"

namespace pricefile {

SymbolRun ComputeBySymbol(PriceSeries &series, const Layout &layout, ComputeOrder order, int32_t period,
                          int32_t highPassPeriod) {
    SymbolRun run;
    run.groups.column = *layout.symbolColumn;
    std::vector<SymbolSeries> &symbols = run.groups.symbols;
    symbols.resize(series.symbols.Count());
    for (uint32_t id : series.symbolIds) ++symbols[id].count;
    size_t offset = 0, backwards = 0, unordered = 0;
    for (size_t s = 0; s < symbols.size(); ++s) {
        symbols[s].name = series.symbols.Name(static_cast<uint32_t>(s));
        symbols[s].offset = offset;
        offset += symbols[s].count;
        // When both are the same column, series.times is not asked: the symbol counts as
        // ascending, so it is never reversed or reported.
        const TimeOrder time = layout.column == layout.dateColumn ? TimeOrder::Ascending : series.times.Order(s);
        // Newest-first symbols are turned only when computing by time; otherwise they stay in file
        // order but still count in backwards.
        symbols[s].reversed = time == TimeOrder::Descending && order == ComputeOrder::Time;
        backwards += time == TimeOrder::Descending;
        unordered += time == TimeOrder::Neither;
    }

    // The chart draws the first symbol.
    TimeOrderPlan &chart = run.chart;
    chart = SymbolChartPlan(series, run.groups, 0);
    // Names two symbols unconditionally, so the caller must bring at least two.
    chart.note = std::to_string(symbols.size()) + " symbols in " + Quoted(layout.names[run.groups.column]) + " (" +
                 Quoted(symbols[0].name) + ", " + Quoted(symbols[1].name) + (symbols.size() > 2 ? ", ..." : "") +
                 "): each computed as a series of its own, in its own time order";
    if (backwards > 0)
        chart.note += std::string("; ") + std::to_string(backwards) + " run newest first, " +
                      (order == ComputeOrder::Time ? "computed from the oldest row on" : "computed in file order");
    const bool dated = series.times.IsTime() || series.times.DayMonthUndecided();
    const std::string dates = "the dates in " + Quoted(layout.names[layout.dateColumn]);
    if (unordered > 0 && dated) {
        chart.note += "; " + std::to_string(unordered) + " not in time order, computed in file order";
        if (order == ComputeOrder::Time)
            chart.refusal =
                OrderUnknown(dates, "of " + std::to_string(unordered) + " of the " + std::to_string(symbols.size()) +
                                        " symbols in " + Quoted(layout.names[run.groups.column]) +
                                        " are not in order (neither rising nor falling throughout)");
    } else if (unordered > 0 && (series.times.AnyRead() || (layout.datesByName && !series.numbersRise))) {
        chart.note +=
            "; " + dates + " cannot be read: " + series.times.Problem() + ", so each is computed in file order";
        if (order == ComputeOrder::Time)
            chart.refusal = OrderUnknown(dates, "cannot be read: " + series.times.Problem());
    }
    chart.note += " (--by none computes one series)";

    // Grouped, then each group in time order: 12 bytes a row at most.
    std::vector<float> grouped(series.prices.size());
    {
        // The next free slot of each group. Rows A B A B B have offsets 0 and 2 and land in 0, 2,
        // 1, 3, 4, so each group keeps its file order.
        std::vector<size_t> next(symbols.size());
        for (size_t s = 0; s < symbols.size(); ++s) next[s] = symbols[s].offset;
        for (size_t row = 0; row < series.prices.size(); ++row)
            grouped[next[series.symbolIds[row]]++] = series.prices[row];
    }
    // Swapping with an empty vector releases the memory, which clear() would not, before the two
    // result arrays are allocated.
    std::vector<float>().swap(series.prices);
    std::vector<uint32_t>().swap(series.symbolIds);
    run.values.filter.resize(grouped.size());
    run.values.oscillator.resize(grouped.size());
    for (const SymbolSeries &symbol : symbols) {
        float *prices = grouped.data() + symbol.offset;
        const auto count = static_cast<int32_t>(symbol.count);
        // Must agree with SymbolSeries::TimeIndex: of 3 rows, the first in the file goes to slot
        // 2.
        if (symbol.reversed) std::reverse(prices, prices + count);
        TavrelFilter(prices, period, count, run.values.filter.data() + symbol.offset);
        TavrelOscillator(prices, period, highPassPeriod, count, run.values.oscillator.data() + symbol.offset);
    }
    series.prices = std::move(grouped);
    return run;
}

TimeOrderPlan SymbolChartPlan(const PriceSeries &series, const SymbolGroups &groups, size_t symbol) {
    // On the time axis when the symbol has one.
    const TimeOrder order = series.times.Order(symbol);
    TimeOrderPlan chart;
    chart.axis = series.times.IsTime() && order != TimeOrder::Neither ? AxisKind::Time : AxisKind::Rows;
    // Describes the file, while reversed describes the computation: a newest-first symbol computed
    // in file order sets only this one.
    chart.timeRunsBackwards = order == TimeOrder::Descending;
    chart.reversed = groups.symbols[symbol].reversed;
    return chart;
}

}  // namespace pricefile
