// Four lanes of floats: the medians of four series at one index, and the
// transposes between four consecutive samples of each series and four
// indices of all series.
#ifndef TAVREL_LANE_QUADS_H
#define TAVREL_LANE_QUADS_H

#if defined(__SSE2__)
#include "MedianNetworkSse2.h"
#define TAVREL_LANE_QUADS
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include "MedianNetworkNeon.h"
#define TAVREL_LANE_QUADS
#endif

#if defined(TAVREL_LANE_QUADS)
namespace tavrel {

using LaneQuad = MedianLanes;

#if defined(__SSE2__)

inline void Transpose(LaneQuad (&rows)[4]) { _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]); }

// A bit for each lane in which a or b is a NaN.
inline int UnorderedLanes(LaneQuad a, LaneQuad b) { return _mm_movemask_ps(_mm_cmpunord_ps(a, b)); }

// A bit for each lane that holds a zero of either sign.
inline int ZeroLanes(LaneQuad a) { return _mm_movemask_ps(_mm_cmpeq_ps(a, _mm_setzero_ps())); }

#else

inline void Transpose(LaneQuad (&rows)[4]) {
    const float32x4x2_t ab = vtrnq_f32(rows[0], rows[1]), cd = vtrnq_f32(rows[2], rows[3]);
    rows[0] = vcombine_f32(vget_low_f32(ab.val[0]), vget_low_f32(cd.val[0]));
    rows[1] = vcombine_f32(vget_low_f32(ab.val[1]), vget_low_f32(cd.val[1]));
    rows[2] = vcombine_f32(vget_high_f32(ab.val[0]), vget_high_f32(cd.val[0]));
    rows[3] = vcombine_f32(vget_high_f32(ab.val[1]), vget_high_f32(cd.val[1]));
}

inline int LaneBits(uint32x4_t set) {
    static const uint32_t kLaneBits[4] = {1, 2, 4, 8};
    return static_cast<int>(vaddvq_u32(vandq_u32(set, vld1q_u32(kLaneBits))));
}

inline int UnorderedLanes(LaneQuad a, LaneQuad b) {
    return LaneBits(vmvnq_u32(vandq_u32(vceqq_f32(a, a), vceqq_f32(b, b))));
}

inline int ZeroLanes(LaneQuad a) { return LaneBits(vceqq_f32(a, vdupq_n_f32(0.0f))); }

#endif

}  // namespace tavrel
#endif

#endif
