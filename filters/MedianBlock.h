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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrel {

constexpr int32_t kMedianBlock = 8;

inline void ExactMedians(const float *input, int32_t first, int32_t count, float *medians) {
    for (int32_t k = 0; k < count; ++k) {
        const float *oldest = input + (first + k - TAVREL_FIRST_WRITTEN);
        const float window[5] = {oldest[0], oldest[1], oldest[2], oldest[3], oldest[4]};
        medians[k] = MedianOfFive(window);
    }
}

#if defined(__SSE2__)

// Strikes out, one at a time, the windows of a block whose bit is set. Kept
// out of line: real prices rarely need it.
void RedoExactly(const float *input, int32_t first, int undecided, float *medians);

// Median of (a, b, c, d, e) lane by lane: the smaller of the two pair minima
// and the larger of the two pair maxima cannot be the median, which leaves
// the median of three.
inline __m128 NetworkMedian(__m128 a, __m128 b, __m128 c, __m128 d, __m128 e) {
    const __m128 low = _mm_max_ps(_mm_min_ps(a, b), _mm_min_ps(c, d));
    const __m128 high = _mm_min_ps(_mm_max_ps(a, b), _mm_max_ps(c, d));
    return _mm_max_ps(_mm_min_ps(low, high), _mm_min_ps(_mm_max_ps(low, high), e));
}

// Medians of the four windows ending at first .. first + 3; returns a bit
// for each window whose median the network cannot decide.
inline int FourMedians(const float *input, int32_t first, float *medians) {
    const float *oldest = input + (first - TAVREL_FIRST_WRITTEN);
    const __m128 a = _mm_loadu_ps(oldest), b = _mm_loadu_ps(oldest + 1),
                 c = _mm_loadu_ps(oldest + 2), d = _mm_loadu_ps(oldest + 3),
                 e = _mm_loadu_ps(oldest + 4);
    const __m128 median = NetworkMedian(a, b, c, d, e);
    _mm_storeu_ps(medians, median);
    // a and e together hold all eight inputs of the four windows.
    const __m128 hasNaN = _mm_or_ps(_mm_cmpunord_ps(a, a), _mm_cmpunord_ps(e, e));
    const __m128 isZero = _mm_cmpeq_ps(median, _mm_setzero_ps());
    return _mm_movemask_ps(hasNaN) != 0 ? 0xF : _mm_movemask_ps(isZero);
}

inline void BlockOfMedians(const float *input, int32_t first, float *medians) {
    int undecided = 0;
    for (int32_t k = 0; k < kMedianBlock; k += 4) undecided |= FourMedians(input, first + k, medians + k) << k;
    if (undecided != 0) RedoExactly(input, first, undecided, medians);
}

#else

inline void BlockOfMedians(const float *input, int32_t first, float *medians) {
    ExactMedians(input, first, kMedianBlock, medians);
}

#endif

}  // namespace tavrel

#endif
