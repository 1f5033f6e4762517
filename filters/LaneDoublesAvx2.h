// Four lanes of doubles in one AVX vector. Included only where every function
// is compiled for AVX2 (LanesAvx2.cpp), which is chosen at run time.
#ifndef TAVREL_LANE_DOUBLES_AVX2_H
#define TAVREL_LANE_DOUBLES_AVX2_H

#include <immintrin.h>

#define TAVREL_AVX2 __attribute__((target("avx2")))

namespace tavrel {

struct LaneDoublesAvx2 {
    using Doubles = __m256d;
    TAVREL_AVX2 static Doubles Load(const double *values) { return _mm256_loadu_pd(values); }
    TAVREL_AVX2 static void Store(double *values, Doubles d) { _mm256_storeu_pd(values, d); }
    TAVREL_AVX2 static Doubles Add(Doubles a, Doubles b) { return _mm256_add_pd(a, b); }
    TAVREL_AVX2 static Doubles Sub(Doubles a, Doubles b) { return _mm256_sub_pd(a, b); }
    TAVREL_AVX2 static Doubles Mul(Doubles a, Doubles b) { return _mm256_mul_pd(a, b); }
    TAVREL_AVX2 static Doubles Widen(__m128 quad) { return _mm256_cvtps_pd(quad); }
    TAVREL_AVX2 static __m128 Narrow(Doubles d) { return _mm256_cvtpd_ps(d); }
};

}  // namespace tavrel

#endif
