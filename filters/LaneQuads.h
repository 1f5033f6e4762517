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

inline LaneQuad PairMin(LaneQuad a, LaneQuad b) { return LaneOrder::Min(a, b); }
inline LaneQuad PairMax(LaneQuad a, LaneQuad b) { return LaneOrder::Max(a, b); }

// NetworkMedian(a, b, c, d, e) from min(a, b), min(c, d), max(a, b), max(c, d).
inline LaneQuad MedianOfPairs(LaneQuad minAB, LaneQuad minCD, LaneQuad maxAB, LaneQuad maxCD, LaneQuad e) {
    const LaneQuad low = PairMax(minAB, minCD), high = PairMin(maxAB, maxCD);
    return PairMax(PairMin(low, high), PairMin(PairMax(low, high), e));
}

#if defined(__SSE2__)

// Whether a median is a zero or an input a NaN, in any lane.
inline bool AnyZeroOrUnordered(const LaneQuad (&medians)[4], const LaneQuad (&t)[8]) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 zeros = _mm_or_ps(_mm_or_ps(_mm_cmpeq_ps(medians[0], zero), _mm_cmpeq_ps(medians[1], zero)),
                                   _mm_or_ps(_mm_cmpeq_ps(medians[2], zero), _mm_cmpeq_ps(medians[3], zero)));
    const __m128 nans = _mm_or_ps(_mm_or_ps(_mm_cmpunord_ps(t[0], t[1]), _mm_cmpunord_ps(t[2], t[3])),
                                  _mm_or_ps(_mm_cmpunord_ps(t[4], t[5]), _mm_cmpunord_ps(t[6], t[7])));
    return _mm_movemask_ps(_mm_or_ps(zeros, nans)) != 0;
}

inline void Transpose(LaneQuad (&rows)[4]) { _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]); }

// A bit for each lane in which a or b is a NaN.
inline int UnorderedLanes(LaneQuad a, LaneQuad b) { return _mm_movemask_ps(_mm_cmpunord_ps(a, b)); }

// A bit for each lane that holds a zero of either sign.
inline int ZeroLanes(LaneQuad a) { return _mm_movemask_ps(_mm_cmpeq_ps(a, _mm_setzero_ps())); }

#else

// Whether a median is a zero or an input a NaN, in any lane.
inline bool AnyZeroOrUnordered(const LaneQuad (&medians)[4], const LaneQuad (&t)[8]) {
    const float32x4_t zero = vdupq_n_f32(0.0f);
    const uint32x4_t zeros = vorrq_u32(vorrq_u32(vceqq_f32(medians[0], zero), vceqq_f32(medians[1], zero)),
                                       vorrq_u32(vceqq_f32(medians[2], zero), vceqq_f32(medians[3], zero)));
    uint32x4_t ordered = vceqq_f32(t[0], t[0]);
    for (int j = 1; j < 8; ++j) ordered = vandq_u32(ordered, vceqq_f32(t[j], t[j]));
    return vmaxvq_u32(vorrq_u32(zeros, vmvnq_u32(ordered))) != 0;
}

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
