// One point of a charted line: the row it comes from, its x (a time, a number
// or the row) and its y.
#ifndef TAVREL_CHART_LINE_POINT_H
#define TAVREL_CHART_LINE_POINT_H

#include <cstdint>

namespace chart {

struct LinePoint {
    uint64_t row;
    double x, y;
};

}  // namespace chart

#endif
