// Medians of eight consecutive windows at once. A branch-free min/max
// network, four windows to a vector, finds each median's value; the network
// cannot tell -0 from +0 nor order a NaN, so a zero median or a NaN among the
// inputs sends those windows to the exact strike-out instead. Every other
// median is the same float the strike-out returns, since only the zeros
// compare equal with different bits.
#ifndef TAVREL_MEDIAN_BLOCK_H
#define TAVREL_MEDIAN_BLOCK_H

#include <cstdint>

#include "Filters.h"
#include "MedianNetwork.h"

// The network of this instruction set, if there is one: SSE2 on x86, NEON on
// AArch64. TAVREL_FORCE_SCALAR_MEDIAN leaves it out, so that the strike-out
// alone, as on other processors, can be built and tested here too.
#if defined(TAVREL_FORCE_SCALAR_MEDIAN)
#elif defined(__SSE2__)
#include "MedianNetworkSse2.h"
#define TAVREL_MEDIAN_NETWORK
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include "MedianNetworkNeon.h"
#define TAVREL_MEDIAN_NETWORK
#endif

namespace tavrel {

constexpr int32_t kMedianBlock = 8;

// The median of one window by the network, in plain floats, when the network
// decides it: not for a NaN in the window nor a zero median, which the
// strike-out must find. With TAVREL_FORCE_SCALAR_MEDIAN, never.
inline bool NetworkDecidesMedian(const float window[5], float &median) {
#if defined(TAVREL_FORCE_SCALAR_MEDIAN)
    (void)window;
    (void)median;
    return false;
#else
    const float a = window[0], b = window[1], c = window[2], d = window[3], e = window[4];
    median = MedianByNetwork<ScalarOrder>(a, b, c, d, e);
    // NaN when one of them is (or for opposite infinities, which the
    // strike-out decides just as well): fewer operations than five tests.
    const float sum = ((a + b) + (c + d)) + e;
    return sum == sum && median != 0.0f;
#endif
}

inline void ExactMedians(const float *input, int32_t first, int32_t count, float *medians) {
    for (int32_t k = 0; k < count; ++k) {
        const float *oldest = input + (first + k - TAVREL_FIRST_WRITTEN);
        const float window[5] = {oldest[0], oldest[1], oldest[2], oldest[3], oldest[4]};
        medians[k] = MedianOfFive(window);
    }
}

#if defined(TAVREL_MEDIAN_NETWORK)

// Strikes out, one at a time, the windows of a block the network cannot
// decide: in each four whose flags are not all clear, every window when one
// of its eight inputs is a NaN, else the flagged ones (the zero medians).
// Kept out of line: real prices rarely need it.
void RedoExactly(const float *input, int32_t first, int flagged, float *medians);

// Medians of the four windows ending at first .. first + 3; returns their
// flags (see FlaggedLanes).
inline int FourMedians(const float *input, int32_t first, float *medians) {
    const float *oldest = input + (first - TAVREL_FIRST_WRITTEN);
    const MedianLanes a = LoadLanes(oldest), b = LoadLanes(oldest + 1), c = LoadLanes(oldest + 2),
                      d = LoadLanes(oldest + 3), e = LoadLanes(oldest + 4);
    const MedianLanes median = NetworkMedian(a, b, c, d, e);
    StoreLanes(medians, median);
    // a and e together hold all eight inputs of the four windows.
    return FlaggedLanes(a, e, median);
}

inline void BlockOfMedians(const float *input, int32_t first, float *medians) {
    int flagged = 0;
    for (int32_t k = 0; k < kMedianBlock; k += 4) flagged |= FourMedians(input, first + k, medians + k) << k;
    if (flagged != 0) RedoExactly(input, first, flagged, medians);
}

#else

inline void BlockOfMedians(const float *input, int32_t first, float *medians) {
    ExactMedians(input, first, kMedianBlock, medians);
}

#endif

}  // namespace tavrel

#endif
