// StreamLanes.h's masks, counts and choices in SSE2: four lanes of floats or
// of 32-bit masks to a vector, the doubles in LaneDoublesSse2's two.
#ifndef TAVREL_STREAM_QUADS_SSE2_H
#define TAVREL_STREAM_QUADS_SSE2_H

#include <emmintrin.h>

#include <cstdint>
#include <limits>

#include "Filters.h"
#include "LaneDoublesSse2.h"
#include "MedianNetworkSse2.h"

namespace tavrel {

struct StreamQuadsSse2 {
    using D = LaneDoublesSse2;
    using Doubles = D::Doubles;
    using Mask = __m128;

    using Coefficient = __m128d;
    static Coefficient Splat(double value) { return _mm_set1_pd(value); }
    static Doubles Both(Coefficient c) { return {c, c}; }
    static MedianLanes NaNs() { return _mm_set1_ps(std::numeric_limits<float>::quiet_NaN()); }
    static MedianLanes Add(MedianLanes a, MedianLanes b) { return _mm_add_ps(a, b); }

    static Mask None() { return _mm_setzero_ps(); }
    static Mask Unordered(MedianLanes a, MedianLanes b) { return _mm_cmpunord_ps(a, b); }
    static Mask Zero(MedianLanes a) { return _mm_cmpeq_ps(a, _mm_setzero_ps()); }
    static Mask Or(Mask a, Mask b) { return _mm_or_ps(a, b); }
    static Mask AndNot(Mask a, Mask b) { return _mm_andnot_ps(a, b); }  // b and not a
    static int Bits(Mask m) { return _mm_movemask_ps(m); }

    // The lanes whose count is below TAVREL_FIRST_WRITTEN.
    static Mask Filling(const int32_t *earlier) {
        const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(earlier));
        return _mm_castsi128_ps(_mm_cmplt_epi32(counts, _mm_set1_epi32(TAVREL_FIRST_WRITTEN)));
    }
    // One more price counted in each lane of counted (-1 as an integer).
    static void Count(int32_t *earlier, Mask counted) {
        __m128i *const at = reinterpret_cast<__m128i *>(earlier);
        _mm_storeu_si128(at, _mm_sub_epi32(_mm_loadu_si128(at), _mm_castps_si128(counted)));
    }

    static MedianLanes Choose(Mask mask, MedianLanes ifSet, MedianLanes otherwise) {
        return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, otherwise));
    }
    static Doubles Choose(Mask mask, Doubles ifSet, Doubles otherwise) {
        // The four float masks widened to two pairs of double masks.
        const __m128d low = _mm_castps_pd(_mm_unpacklo_ps(mask, mask));
        const __m128d high = _mm_castps_pd(_mm_unpackhi_ps(mask, mask));
        return {_mm_or_pd(_mm_and_pd(low, ifSet.low), _mm_andnot_pd(low, otherwise.low)),
                _mm_or_pd(_mm_and_pd(high, ifSet.high), _mm_andnot_pd(high, otherwise.high))};
    }
};

}  // namespace tavrel

#endif
