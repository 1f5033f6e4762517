// The median network in SSE2: four windows to a vector.
#ifndef TAVREL_MEDIAN_NETWORK_SSE2_H
#define TAVREL_MEDIAN_NETWORK_SSE2_H

#include <emmintrin.h>

namespace tavrel {

using MedianLanes = __m128;

inline MedianLanes LoadLanes(const float *values) { return _mm_loadu_ps(values); }

inline void StoreLanes(float *values, MedianLanes lanes) { _mm_storeu_ps(values, lanes); }

// Median of (a, b, c, d, e) lane by lane: the smaller of the two pair minima
// and the larger of the two pair maxima cannot be the median, which leaves
// the median of three.
inline MedianLanes NetworkMedian(MedianLanes a, MedianLanes b, MedianLanes c, MedianLanes d, MedianLanes e) {
    const __m128 low = _mm_max_ps(_mm_min_ps(a, b), _mm_min_ps(c, d));
    const __m128 high = _mm_min_ps(_mm_max_ps(a, b), _mm_max_ps(c, d));
    return _mm_max_ps(_mm_min_ps(low, high), _mm_min_ps(_mm_max_ps(low, high), e));
}

// A bit for each lane the network cannot decide: every lane when any of the
// inputs is a NaN, else the lanes whose median is a zero.
inline int UndecidedLanes(MedianLanes oldest, MedianLanes newest, MedianLanes median) {
    const __m128 hasNaN = _mm_or_ps(_mm_cmpunord_ps(oldest, oldest), _mm_cmpunord_ps(newest, newest));
    const __m128 isZero = _mm_cmpeq_ps(median, _mm_setzero_ps());
    return _mm_movemask_ps(hasNaN) != 0 ? 0xF : _mm_movemask_ps(isZero);
}

}  // namespace tavrel

#endif
