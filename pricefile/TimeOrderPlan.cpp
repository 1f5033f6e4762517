#include "TimeOrderPlan.h"

namespace pricefile {

TimeOrderPlan PlanTimeOrder(const PriceSeries &series, const Layout &layout, ComputeOrder order) {
    TimeOrderPlan plan;
    if (layout.column == 0 || series.prices.empty()) return plan;
    const std::string dates = "the dates in \"" + layout.names[0] + "\"";
    if (series.times.IsTime()) {
        switch (series.times.Order()) {
            case TimeOrder::Ascending:
                plan.axis = AxisKind::Time;
                break;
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
                plan.note = dates + " are not in order (neither rising nor falling throughout); computed in file "
                                    "order, charted by row number";
                break;
        }
    } else if (series.numbersRise) {
        plan.axis = AxisKind::Numbers;
    }
    return plan;
}

}  // namespace pricefile
