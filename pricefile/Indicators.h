// Both indicators over a price series, and which row each value belongs to.
#ifndef TAVREL_PRICEFILE_INDICATORS_H
#define TAVREL_PRICEFILE_INDICATORS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TavrelFilter.h"

namespace pricefile {

struct Indicators {
    std::vector<float> filter, oscillator;
    bool reversed = false;  // computed from the last row of the file to the first

    size_t IndexOfRow(size_t row) const { return reversed ? filter.size() - 1 - row : row; }
    // Whether the routines wrote the entry at this index (the first ones
    // need a window of five samples).
    static bool IsWritten(size_t index) { return index >= TAVREL_FIRST_WRITTEN; }
};

// Both routines, called as any host calls them, over the prices in time
// order (reversed in place first when `reversed`). Entries 0 to 3 are left
// to the caller; the output leaves their cells empty. With more than one
// thread the two run side by side, the same values.
Indicators Compute(std::vector<float> &prices, int32_t period, int32_t highPassPeriod, bool reversed,
                   unsigned threads = 1);

}  // namespace pricefile

#endif
