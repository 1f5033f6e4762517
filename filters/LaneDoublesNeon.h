// Four lanes of doubles as two AArch64 NEON vectors.
#ifndef TAVREL_LANE_DOUBLES_NEON_H
#define TAVREL_LANE_DOUBLES_NEON_H

#include <arm_neon.h>

namespace tavrel {

// Works on lanes 0 and 1 in low and lanes 2 and 3 in high, under the same member names as the SSE2
// and AVX2 structs.
struct LaneDoublesNeon {
    struct Doubles {
        float64x2_t low, high;
    };
    static Doubles Load(const double *values) { return {vld1q_f64(values), vld1q_f64(values + 2)}; }
    static void Store(double *values, Doubles d) {
        vst1q_f64(values, d.low);
        vst1q_f64(values + 2, d.high);
    }
    static Doubles Add(Doubles a, Doubles b) { return {vaddq_f64(a.low, b.low), vaddq_f64(a.high, b.high)}; }
    static Doubles Sub(Doubles a, Doubles b) { return {vsubq_f64(a.low, b.low), vsubq_f64(a.high, b.high)}; }
    // Rounds the product by itself; fusing it with a following Add would drop that rounding and
    // could change the last bit of a result.
    static Doubles Mul(Doubles a, Doubles b) { return {vmulq_f64(a.low, b.low), vmulq_f64(a.high, b.high)}; }
    static Doubles Widen(float32x4_t quad) { return {vcvt_f64_f32(vget_low_f32(quad)), vcvt_high_f64_f32(quad)}; }
    // The inner conversion fills floats 0 and 1, the outer keeps them and appends 2 and 3, undoing
    // Widen's split.
    static float32x4_t Narrow(Doubles d) { return vcvt_high_f32_f64(vcvt_f32_f64(d.low), d.high); }
};

}  // namespace tavrel

#endif
