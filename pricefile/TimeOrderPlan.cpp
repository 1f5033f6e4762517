/*
 * Decides from the learned dates and the requested compute order which way a series is computed,
 * what the chart's x axis is and what the user is told. PlanTimeOrder starts from row numbers in
 * file order and changes that by what the time column reports, trying series.numbersRise last.
 * OrderUnknown words the refusals, which are set only when time order is asked for.
 */
#include "TimeOrderPlan.h"

#include "OptionNeeded.h"

namespace pricefile {

std::string OrderUnknown(const std::string &dates, const std::string &why) {
    return dates + " " + why + ", so the time order is not known; sort the rows by date, or compute in file " +
           "order with " + OptionSlot(Undecided::Order, "file");
}

TimeOrderPlan PlanTimeOrder(const PriceSeries &series, const Layout &layout, ComputeOrder order) {
    TimeOrderPlan plan;
    if (layout.column == layout.dateColumn || series.prices.empty()) return plan;
    const std::string dates = "the dates in \"" + layout.names[layout.dateColumn] + "\"";
    // Both readings of the days are possible but agree on the order, so it can be used though
    // IsTime() is false. If they disagree, Order() is Neither and the AnyRead() branch below takes
    // over.
    const bool undecidedDays = series.times.DayMonthUndecided() && series.times.Order() != TimeOrder::Neither;
    if (series.times.IsTime() || undecidedDays) {
        switch (series.times.Order()) {
            case TimeOrder::Ascending: plan.axis = AxisKind::Time; break;
            case TimeOrder::Descending:
                plan.axis = AxisKind::Time;
                plan.timeRunsBackwards = true;
                plan.reversed = order == ComputeOrder::Time;
                plan.note = dates + " run newest first; " +
                            (plan.reversed ? "computed from the oldest row on, each value written on its own row "
                                             "(--order file computes in file order)"
                                           : "computed in file order, as --order file asks");
                break;
            case TimeOrder::Neither:
                // File order needs no known time order, so there the same finding is only a note.
                if (order == ComputeOrder::Time)
                    plan.refusal = OrderUnknown(dates, "are not in order (neither rising nor falling throughout)");
                plan.note = dates +
                            " are not in order (neither rising nor falling throughout); computed in file "
                            "order, charted by row number";
                break;
        }
        if (series.times.RepeatsAnHour())
            plan.note += (plan.note.empty() ? "" : "; ") + dates +
                         " repeat an hour, as a clock does when summer time ends: taken as in order";
        if (undecidedDays) {  // both readings of a/b/YYYY give the order, neither the days
            plan.axis = AxisKind::Rows;
            const std::string unknown =
                "read with the day or the month first they are in the same order, but their "
                "days are not known, so the chart is drawn by row number";
            // The note is still empty only for rising dates: the falling case has set one, and
            // RepeatsAnHour() is false for undecided days.
            plan.note = plan.note.empty() ? dates + " rise; " + unknown : plan.note + "; " + unknown;
        }
    } else if (series.times.AnyRead() || (layout.datesByName && !series.numbersRise)) {
        if (order == ComputeOrder::Time)
            plan.refusal = OrderUnknown(dates, "cannot be read: " + series.times.Problem());
        plan.note =
            dates + " cannot be read: " + series.times.Problem() + "; computed in file order, charted by row number";
    } else if (series.numbersRise) {
        plan.axis = AxisKind::Numbers;
    }
    return plan;
}

}  // namespace pricefile
