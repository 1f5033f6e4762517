#include "Filters.h"

namespace tavrel {
namespace {

bool IsNaN(float value) { return value != value; }

bool IsStruck(unsigned struck, int slot) { return (struck >> slot) & 1u; }

// Struck slots are kept in a bit mask rather than overwritten with a marker
// value, so every number - infinities and values beyond +-3.4e38 included -
// takes part in the comparisons by its own float order. For numbers strictly
// inside +-3.4e38 this strikes exactly the slots a marker would.
unsigned StrikeLargestAndSmallest(const float window[5], unsigned struck) {
    int largest = -1;
    int smallest = -1;
    for (int slot = 0; slot < 5; ++slot) {
        if (IsStruck(struck, slot)) continue;
        if (largest < 0 || window[slot] > window[largest]) largest = slot;
        if (smallest < 0 || window[slot] < window[smallest]) smallest = slot;
    }
    return struck | (1u << largest) | (1u << smallest);
}

}  // namespace

float MedianOfFive(const float window[5]) {
    for (int slot = 0; slot < 5; ++slot)
        if (IsNaN(window[slot])) return window[slot];

    const unsigned struck = StrikeLargestAndSmallest(window, StrikeLargestAndSmallest(window, 0u));
    int survivor = 0;
    while (IsStruck(struck, survivor)) ++survivor;  // two passes strike at most four slots
    return window[survivor];
}

}  // namespace tavrel
