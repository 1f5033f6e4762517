// One point of a charted line: the row it comes from, its x (a time, a number
// or the row) and its y.
#ifndef TAVREL_PRICEFILE_LINE_POINT_H
#define TAVREL_PRICEFILE_LINE_POINT_H

#include <cstdint>

namespace pricefile {

struct LinePoint {
    uint64_t row;
    double x, y;
};

}  // namespace pricefile

#endif
