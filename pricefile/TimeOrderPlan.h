// In which order a series is computed and what its chart's x axis is, from
// what the first pass learned of the first column.
#ifndef TAVREL_PRICEFILE_TIME_ORDER_PLAN_H
#define TAVREL_PRICEFILE_TIME_ORDER_PLAN_H

#include <string>

#include "Layout.h"
#include "PriceSeries.h"

namespace pricefile {

// What x is: seconds since 1970 on the file's clock, the first column's
// numbers, or row numbers.
enum class AxisKind { Time, Numbers, Rows };

enum class ComputeOrder { Time, File };  // --order time, --order file

struct TimeOrderPlan {
    AxisKind axis = AxisKind::Rows;
    bool reversed = false;           // compute from the file's last row to its first
    bool timeRunsBackwards = false;  // the file lists the newest row first
    std::string note;                // how the file was read, for the user, when that is not plain
    std::string refusal;             // why the order is not known and which option settles it; empty: known
};

// Why the time order of the dates is unknown under --order time, naming the option; `why` says what the dates are.
std::string OrderUnknown(const std::string &dates, const std::string &why);

TimeOrderPlan PlanTimeOrder(const PriceSeries &series, const Layout &layout, ComputeOrder order);

}  // namespace pricefile

#endif
