// The median network in AArch64 NEON: four windows to a vector.
#ifndef TAVREL_MEDIAN_NETWORK_NEON_H
#define TAVREL_MEDIAN_NETWORK_NEON_H

#include <arm_neon.h>
#include <cstdint>

#include "MedianNetwork.h"

namespace tavrel {

using MedianLanes = float32x4_t;

inline MedianLanes LoadLanes(const float *values) { return vld1q_f32(values); }

inline void StoreLanes(float *values, MedianLanes lanes) { vst1q_f32(values, lanes); }

struct NeonOrder {
    static float32x4_t Min(float32x4_t a, float32x4_t b) { return vminq_f32(a, b); }
    static float32x4_t Max(float32x4_t a, float32x4_t b) { return vmaxq_f32(a, b); }
};

// The order the lanes of this instruction set are compared in.
using LaneOrder = NeonOrder;

// Median of (a, b, c, d, e) lane by lane. (vminq/vmaxq order -0 below +0 and
// pass NaNs on; the lanes where that could matter are undecided anyway.)
inline MedianLanes NetworkMedian(MedianLanes a, MedianLanes b, MedianLanes c, MedianLanes d, MedianLanes e) {
    return MedianByNetwork<NeonOrder>(a, b, c, d, e);
}

// A bit for each lane whose median is a zero or whose oldest or newest input
// is a NaN: none at all when every input is a number and no median a zero.
inline int FlaggedLanes(MedianLanes oldest, MedianLanes newest, MedianLanes median) {
    const uint32x4_t ordered = vandq_u32(vceqq_f32(oldest, oldest), vceqq_f32(newest, newest));
    const uint32x4_t flagged = vorrq_u32(vmvnq_u32(ordered), vceqq_f32(median, vdupq_n_f32(0.0f)));
    static const uint32_t kLaneBits[4] = {1, 2, 4, 8};
    return static_cast<int>(vaddvq_u32(vandq_u32(flagged, vld1q_u32(kLaneBits))));
}

}  // namespace tavrel

#endif
