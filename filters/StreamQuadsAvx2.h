// StreamQuadsSse2 with the doubles four to an AVX vector, for
// StreamLanesAvx2.cpp alone (its functions are compiled for AVX2, which is
// chosen at run time). The floats, masks and counts stay SSE2's.
#ifndef TAVREL_STREAM_QUADS_AVX2_H
#define TAVREL_STREAM_QUADS_AVX2_H

#include <immintrin.h>

#include "LaneDoublesAvx2.h"
#include "StreamQuadsSse2.h"

namespace tavrel {

struct StreamQuadsAvx2 : StreamQuadsSse2 {
    using D = LaneDoublesAvx2;
    using Doubles = D::Doubles;
    using Coefficient = __m256d;

    TAVREL_AVX2 static Coefficient Splat(double value) { return _mm256_set1_pd(value); }
    TAVREL_AVX2 static Doubles Both(Coefficient c) { return c; }

    using StreamQuadsSse2::Choose;
    TAVREL_AVX2 static Doubles Choose(Mask mask, Doubles ifSet, Doubles otherwise) {
        // Each 32-bit mask widened to 64 bits, its sign bit choosing.
        const __m256d wide = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(mask)));
        return _mm256_blendv_pd(otherwise, ifSet, wide);
    }
};

}  // namespace tavrel

#endif
