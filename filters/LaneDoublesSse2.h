// Four lanes of doubles as two SSE2 vectors, and the float quads they are
// filled from and rounded back to.
#ifndef TAVREL_LANE_DOUBLES_SSE2_H
#define TAVREL_LANE_DOUBLES_SSE2_H

#include <emmintrin.h>

namespace tavrel {

struct LaneDoublesSse2 {
    struct Doubles {
        __m128d low, high;
    };
    static Doubles Load(const double *values) { return {_mm_loadu_pd(values), _mm_loadu_pd(values + 2)}; }
    static void Store(double *values, Doubles d) {
        _mm_storeu_pd(values, d.low);
        _mm_storeu_pd(values + 2, d.high);
    }
    static Doubles Add(Doubles a, Doubles b) { return {_mm_add_pd(a.low, b.low), _mm_add_pd(a.high, b.high)}; }
    static Doubles Sub(Doubles a, Doubles b) { return {_mm_sub_pd(a.low, b.low), _mm_sub_pd(a.high, b.high)}; }
    static Doubles Mul(Doubles a, Doubles b) { return {_mm_mul_pd(a.low, b.low), _mm_mul_pd(a.high, b.high)}; }
    static Doubles Widen(__m128 quad) { return {_mm_cvtps_pd(quad), _mm_cvtps_pd(_mm_movehl_ps(quad, quad))}; }
    static __m128 Narrow(Doubles d) { return _mm_movelh_ps(_mm_cvtpd_ps(d.low), _mm_cvtpd_ps(d.high)); }
};

}  // namespace tavrel

#endif
