#include "MedianBlock.h"

namespace tavrel {

#if defined(TAVREL_MEDIAN_NETWORK)
namespace {

// Whether one of the eight inputs of the four windows ending at first ..
// first + 3 is a NaN.
bool FourWindowsHoldNaN(const float *input, int32_t first) {
    const float *oldest = input + (first - TAVREL_FIRST_WRITTEN);
    for (int32_t j = 0; j < 8; ++j)
        if (oldest[j] != oldest[j]) return true;
    return false;
}

}  // namespace

void RedoExactly(const float *input, int32_t first, int flagged, float *medians) {
    for (int32_t k = 0; k < kMedianBlock; k += 4) {
        int undecided = (flagged >> k) & 0xF;
        if (undecided != 0 && FourWindowsHoldNaN(input, first + k)) undecided = 0xF;
        for (int32_t lane = 0; lane < 4; ++lane)
            if (undecided & (1 << lane)) ExactMedians(input, first + k + lane, 1, medians + k + lane);
    }
}
#endif

}  // namespace tavrel
