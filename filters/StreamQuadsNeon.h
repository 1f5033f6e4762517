// StreamLanes.h's masks, counts and choices in AArch64 NEON: four lanes of
// floats or of 32-bit masks to a vector, the doubles in LaneDoublesNeon's two.
#ifndef TAVREL_STREAM_QUADS_NEON_H
#define TAVREL_STREAM_QUADS_NEON_H

#include <arm_neon.h>

#include <cstdint>
#include <limits>

#include "Filters.h"
#include "LaneDoublesNeon.h"
#include "MedianNetworkNeon.h"

namespace tavrel {

struct StreamQuadsNeon {
    using D = LaneDoublesNeon;
    using Doubles = D::Doubles;
    using Mask = uint32x4_t;

    using Coefficient = float64x2_t;
    static Coefficient Splat(double value) { return vdupq_n_f64(value); }
    static Doubles Both(Coefficient c) { return {c, c}; }
    static MedianLanes NaNs() { return vdupq_n_f32(std::numeric_limits<float>::quiet_NaN()); }
    static MedianLanes Add(MedianLanes a, MedianLanes b) { return vaddq_f32(a, b); }

    static Mask None() { return vdupq_n_u32(0); }
    static Mask Unordered(MedianLanes a, MedianLanes b) {
        return vmvnq_u32(vandq_u32(vceqq_f32(a, a), vceqq_f32(b, b)));
    }
    static Mask Zero(MedianLanes a) { return vceqq_f32(a, vdupq_n_f32(0.0f)); }
    static Mask Or(Mask a, Mask b) { return vorrq_u32(a, b); }
    static Mask AndNot(Mask a, Mask b) { return vbicq_u32(b, a); }  // b and not a
    static int Bits(Mask m) {
        static const uint32_t kLaneBits[4] = {1, 2, 4, 8};
        return static_cast<int>(vaddvq_u32(vandq_u32(m, vld1q_u32(kLaneBits))));
    }

    // The lanes whose count is below TAVREL_FIRST_WRITTEN.
    static Mask Filling(const int32_t *earlier) {
        return vcltq_s32(vld1q_s32(earlier), vdupq_n_s32(TAVREL_FIRST_WRITTEN));
    }
    // One more price counted in each lane of counted (-1 as an integer).
    static void Count(int32_t *earlier, Mask counted) {
        vst1q_s32(earlier, vsubq_s32(vld1q_s32(earlier), vreinterpretq_s32_u32(counted)));
    }

    static MedianLanes Choose(Mask mask, MedianLanes ifSet, MedianLanes otherwise) {
        return vbslq_f32(mask, ifSet, otherwise);
    }
    static Doubles Choose(Mask mask, Doubles ifSet, Doubles otherwise) {
        // The four 32-bit masks widened to two pairs of 64-bit ones.
        const uint64x2_t low = vreinterpretq_u64_u32(vzip1q_u32(mask, mask));
        const uint64x2_t high = vreinterpretq_u64_u32(vzip2q_u32(mask, mask));
        return {vbslq_f64(low, ifSet.low, otherwise.low), vbslq_f64(high, ifSet.high, otherwise.high)};
    }
};

}  // namespace tavrel

#endif
