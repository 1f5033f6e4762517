// The median network in SSE2, four windows to a vector, and the products of
// its medians with a recursion's gain, two to a vector.
#ifndef TAVREL_MEDIAN_NETWORK_SSE2_H
#define TAVREL_MEDIAN_NETWORK_SSE2_H

#include <emmintrin.h>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "MedianNetwork.h"

namespace tavrel {

using MedianLanes = __m128;

inline MedianLanes LoadLanes(const float *values) { return _mm_loadu_ps(values); }

inline void StoreLanes(float *values, MedianLanes lanes) { _mm_storeu_ps(values, lanes); }

#if defined(__wasm_simd128__)
// WebAssembly's pseudo-minimum and maximum (b < a ? b : a, b > a ? b : a),
// one instruction each where the SSE2 headers' _mm_min_ps and _mm_max_ps are
// a compare and a select. They differ from those only for NaNs and for zeros
// of both signs, the lanes the network leaves to the strike-out.
struct Sse2Order {
    static __m128 Min(__m128 a, __m128 b) { return (__m128)wasm_f32x4_pmin((v128_t)a, (v128_t)b); }
    static __m128 Max(__m128 a, __m128 b) { return (__m128)wasm_f32x4_pmax((v128_t)a, (v128_t)b); }
};
#else
struct Sse2Order {
    static __m128 Min(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
    static __m128 Max(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
};
#endif

// The order the lanes of this instruction set are compared in.
using LaneOrder = Sse2Order;

// Median of (a, b, c, d, e) lane by lane.
inline MedianLanes NetworkMedian(MedianLanes a, MedianLanes b, MedianLanes c, MedianLanes d, MedianLanes e) {
    return MedianByNetwork<Sse2Order>(a, b, c, d, e);
}

// A bit for each lane whose median is a zero or whose oldest or newest input
// is a NaN: none at all when every input is a number and no median a zero.
inline int FlaggedLanes(MedianLanes oldest, MedianLanes newest, MedianLanes median) {
    return _mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(oldest, newest), _mm_cmpeq_ps(median, _mm_setzero_ps())));
}

// gainedMedians[k] = medians[k] * gain, widened and multiplied two at a time.
template <int N>
inline void GainInPairs(const float (&medians)[N], double gain, double (&gainedMedians)[N]) {
    static_assert(N % 4 == 0, "whole vectors of four medians");
    const __m128d gains = _mm_set1_pd(gain);
    for (int k = 0; k < N; k += 4) {
        const __m128 four = _mm_loadu_ps(medians + k);
        _mm_storeu_pd(gainedMedians + k, _mm_mul_pd(_mm_cvtps_pd(four), gains));
        _mm_storeu_pd(gainedMedians + k + 2, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(four, four)), gains));
    }
}

}  // namespace tavrel

#endif
