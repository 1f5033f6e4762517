// Eight series to a group: the median network eight windows to an AVX
// vector, the recursions in two vectors of four doubles, which run side by
// side. Compiled for AVX2 function by function (never for the whole file,
// whose inline functions from other headers must stay plain x86 code);
// called only where the processor has AVX2.
#include "LaneSteps.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "Filters.h"
#include "LaneDoublesAvx2.h"
#include "MedianBlock.h"

namespace tavrel {
namespace {

using Eight = __m256;
using D = LaneDoublesAvx2;

// rows[l] holds eight consecutive samples of series l; afterwards rows[j]
// holds sample j of every series.
TAVREL_AVX2 inline void Transpose(Eight (&rows)[8]) {
    Eight pairs[8], quads[8];
    for (int l = 0; l < 8; l += 2) {
        // Unpacking stays inside each 128-bit half: for series a and b the low unpack gives a0 b0
        // a1 b1 and a4 b4 a5 b5.
        pairs[l] = _mm256_unpacklo_ps(rows[l], rows[l + 1]);
        pairs[l + 1] = _mm256_unpackhi_ps(rows[l], rows[l + 1]);
    }
    for (int l = 0; l < 8; l += 4) {
        // 0x44 takes the lower two floats of both operands in each half, 0xEE the upper two, so
        // quads[l + j] gets sample j of four series below and sample j + 4 above.
        quads[l] = _mm256_shuffle_ps(pairs[l], pairs[l + 2], 0x44);
        quads[l + 1] = _mm256_shuffle_ps(pairs[l], pairs[l + 2], 0xEE);
        quads[l + 2] = _mm256_shuffle_ps(pairs[l + 1], pairs[l + 3], 0x44);
        quads[l + 3] = _mm256_shuffle_ps(pairs[l + 1], pairs[l + 3], 0xEE);
    }
    for (int j = 0; j < 4; ++j) {
        // Joining the low halves gives samples 0 to 3 of all eight series, joining the high halves
        // samples 4 to 7.
        rows[j] = _mm256_permute2f128_ps(quads[j], quads[j + 4], 0x20);
        rows[j + 4] = _mm256_permute2f128_ps(quads[j], quads[j + 4], 0x31);
    }
}

// Four 4 x 4 blocks of floats transposed in place (as _MM_TRANSPOSE4_PS).
TAVREL_AVX2 inline void Transpose(__m128 (&rows)[4]) { _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]); }

// As NetworkMedians in LanesKernel.h, eight lanes at once: a bit
// (8 * k + lane) for each median of medians[k] the network cannot decide.
TAVREL_AVX2 inline uint32_t NetworkMedians(const Eight (&t)[8], Eight (&medians)[4]) {
    // Window k is t[k] to t[k + 4]; its two pairs start at k and k + 2, so pairs 2 and 3 each
    // serve two windows.
    Eight pairMin[6], pairMax[6];
    for (int j = 0; j < 6; ++j) {
        pairMin[j] = _mm256_min_ps(t[j], t[j + 1]);
        pairMax[j] = _mm256_max_ps(t[j], t[j + 1]);
    }
    for (int k = 0; k < 4; ++k) {
        // For the window 5 1 4 2 3, low is max(1, 2) = 2, high is min(5, 4) = 4, and with the
        // newest sample the median is max(2, min(4, 3)) = 3.
        const Eight low = _mm256_max_ps(pairMin[k], pairMin[k + 2]), high = _mm256_min_ps(pairMax[k], pairMax[k + 2]);
        medians[k] = _mm256_max_ps(_mm256_min_ps(low, high), _mm256_min_ps(_mm256_max_ps(low, high), t[k + 4]));
    }
    const Eight zero = _mm256_setzero_ps();
    // Ordered equality holds for -0 and +0 alike but not for a NaN, so NaNs are sought in the
    // inputs; the pairs t[2 * k], t[2 * k + 1] cover all eight.
    Eight zeros = _mm256_cmp_ps(medians[0], zero, _CMP_EQ_OQ), withNaN = _mm256_cmp_ps(t[0], t[1], _CMP_UNORD_Q);
    for (int k = 1; k < 4; ++k) {
        zeros = _mm256_or_ps(zeros, _mm256_cmp_ps(medians[k], zero, _CMP_EQ_OQ));
        withNaN = _mm256_or_ps(withNaN, _mm256_cmp_ps(t[2 * k], t[2 * k + 1], _CMP_UNORD_Q));
    }
    if (_mm256_movemask_ps(_mm256_or_ps(zeros, withNaN)) == 0) return 0;
    // A lane with a NaN is flagged in all four windows, even those that miss it. A zero median at
    // k = 2 in lane 3 sets bit 19.
    const auto nanLanes = static_cast<uint32_t>(_mm256_movemask_ps(withNaN));
    uint32_t flagged = 0;
    for (int k = 0; k < 4; ++k)
        flagged |= (nanLanes | static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(medians[k], zero, _CMP_EQ_OQ))))
                   << (8 * k);
    return flagged;
}

// As FourStepsOfMedians in LanesKernel.h, eight lanes at once.
TAVREL_AVX2 inline void FourStepsOfMedians(const LaneGroup &group, int32_t first, Eight (&medians)[4]) {
#if !defined(TAVREL_FORCE_SCALAR_MEDIAN)
    Eight t[8];
    // Reads samples first - 4 to first + 3 of each series, so the series must reach past first +
    // 3; the caller's loop condition ensures it.
    for (int lane = 0; lane < 8; ++lane) t[lane] = _mm256_loadu_ps(group.input[lane] + (first - TAVREL_FIRST_WRITTEN));
    Transpose(t);
    const uint32_t flagged = NetworkMedians(t, medians);
    if (flagged == 0) return;
    // Unflagged entries keep the network's value through the store and reload.
    float exact[4][8];
    for (int k = 0; k < 4; ++k) _mm256_storeu_ps(exact[k], medians[k]);
    for (int k = 0; k < 4; ++k)
        for (int lane = 0; lane < 8; ++lane)
            if ((flagged >> (8 * k + lane)) & 1) ExactMedians(group.input[lane], first + k, 1, &exact[k][lane]);
#else
    float exact[4][8];
    for (int k = 0; k < 4; ++k)
        for (int lane = 0; lane < 8; ++lane) ExactMedians(group.input[lane], first + k, 1, &exact[k][lane]);
#endif
    for (int k = 0; k < 4; ++k) medians[k] = _mm256_loadu_ps(exact[k]);
}

// The same for eight adjacent columns: each row of the window is one load.
TAVREL_AVX2 inline void FourStepsOfMedians(const LaneColumns &group, int32_t first, Eight (&medians)[4]) {
    // A row already holds one sample of each lane, so no transpose is needed.
    Eight t[8];
    const float *oldest = group.input + (first - TAVREL_FIRST_WRITTEN) * group.stride;
    for (int j = 0; j < 8; ++j) t[j] = _mm256_loadu_ps(oldest + j * group.stride);
#if !defined(TAVREL_FORCE_SCALAR_MEDIAN)
    const uint32_t flagged = NetworkMedians(t, medians);
    if (flagged == 0) return;
    float exact[4][8];
    for (int k = 0; k < 4; ++k) _mm256_storeu_ps(exact[k], medians[k]);
#else
    // With all 32 bits set the loop below fills every entry of exact, which starts uninitialised.
    const uint32_t flagged = 0xFFFFFFFFu;
    float exact[4][8];
#endif
    float rows[8][8];
    // The windows are picked from these copies rather than by strided reads of the panel.
    for (int j = 0; j < 8; ++j) _mm256_storeu_ps(rows[j], t[j]);
    for (int k = 0; k < 4; ++k)
        for (int lane = 0; lane < 8; ++lane)
            if ((flagged >> (8 * k + lane)) & 1) {
                const float window[5] = {rows[k][lane], rows[k + 1][lane], rows[k + 2][lane], rows[k + 3][lane],
                                         rows[k + 4][lane]};
                exact[k][lane] = MedianOfFive(window);
            }
    for (int k = 0; k < 4; ++k) medians[k] = _mm256_loadu_ps(exact[k]);
}

// Results of four steps, out[half][k] those of four lanes at index first + k.
TAVREL_AVX2 inline void StoreSteps(const LaneGroup &group, int32_t first, __m128 (&out)[2][4]) {
    for (int half = 0; half < 2; ++half) {
        // Afterwards out[half][lane] holds four consecutive results of series 4 * half + lane:
        // half 1, lane 2 goes to series 6.
        Transpose(out[half]);
        for (int lane = 0; lane < 4; ++lane) _mm_storeu_ps(group.result[4 * half + lane] + first, out[half][lane]);
    }
}

// A step's results already form one row of the panel, so the two halves are stored side by side,
// untransposed.
TAVREL_AVX2 inline void StoreSteps(const LaneColumns &group, int32_t first, __m128 (&out)[2][4]) {
    for (int k = 0; k < 4; ++k) {
        float *row = group.result + (first + k) * group.stride;
        _mm_storeu_ps(row, out[0][k]);
        _mm_storeu_ps(row + 4, out[1][k]);
    }
}

// One recursion's history for four lanes.
struct Chain {
    // s and o are the newest smoothed value and output, s1 and o1 the ones before. They stay
    // doubles, so the rounding of results to float does not feed back.
    __m256d s, s1, o, o1;
};

// Runs whole blocks of four steps, carrying the recursions on from h and saving them there again,
// and returns the first index not written. With 14 samples the blocks start at 4 and 8 and 12 is
// returned; with fewer than 8 no result is written and the history keeps its values.
template <bool kOscillator, class Group>
TAVREL_AVX2 int32_t StepEightLanes(const Group &shared, const LaneCoefficients &c, LaneHistory &h) {
    const Group group = shared;
    const __m256d gain[2] = {D::Load(c.gain), D::Load(c.gain + 4)};
    const __m256d retention[2] = {D::Load(c.retention), D::Load(c.retention + 4)};
    const __m256d inputGain[2] = {D::Load(c.inputGain), D::Load(c.inputGain + 4)};
    const __m256d firstFeedback[2] = {D::Load(c.firstFeedback), D::Load(c.firstFeedback + 4)};
    const __m256d secondFeedback[2] = {D::Load(c.secondFeedback), D::Load(c.secondFeedback + 4)};
    const __m256d two = _mm256_set1_pd(2.0);
    Chain chain[2];
    for (int half = 0; half < 2; ++half)
        chain[half] = {D::Load(h.smoothed + 4 * half), D::Load(h.previousSmoothed + 4 * half),
                       D::Load(h.output + 4 * half), D::Load(h.previousOutput + 4 * half)};
    int32_t i = TAVREL_FIRST_WRITTEN;
    // Subtracting i, rather than adding 4 to it, cannot overflow for counts near the int32_t
    // limit.
    for (; group.sampleCount - i >= 4; i += 4) {
        Eight medians[4];
        FourStepsOfMedians(group, i, medians);
        __m128 out[2][4];
        for (int k = 0; k < 4; ++k)
            for (int half = 0; half < 2; ++half) {
                Chain &x = chain[half];
                const __m128 four =
                    half == 0 ? _mm256_castps256_ps128(medians[k]) : _mm256_extractf128_ps(medians[k], 1);
                // The value two steps back must be saved before the shift overwrites s1.
                const __m256d s2 = x.s1;
                x.s1 = x.s;
                x.s = D::Add(D::Mul(D::Widen(four), gain[half]), D::Mul(retention[half], x.s1));
                if constexpr (kOscillator) {
                    // The drive is the scaled second difference of the smoothed values: 10, 11, 13
                    // give (13 - 22) + 10 = 1. Regrouping the terms could change the rounding, and
                    // so the bits.
                    const __m256d drive = D::Mul(inputGain[half], D::Add(D::Sub(x.s, D::Mul(two, x.s1)), s2));
                    const __m256d o2 = x.o1;
                    x.o1 = x.o;
                    x.o = D::Sub(D::Add(drive, D::Mul(firstFeedback[half], x.o1)), D::Mul(secondFeedback[half], o2));
                    out[half][k] = D::Narrow(x.o);
                } else {
                    // The filter's result is the smoothed value itself; o and o1 go back to h as
                    // they were loaded.
                    out[half][k] = D::Narrow(x.s);
                }
            }
        StoreSteps(group, i, out);
    }
    for (int half = 0; half < 2; ++half) {
        D::Store(h.smoothed + 4 * half, chain[half].s);
        D::Store(h.previousSmoothed + 4 * half, chain[half].s1);
        D::Store(h.output + 4 * half, chain[half].o);
        D::Store(h.previousOutput + 4 * half, chain[half].o1);
    }
    return i;
}

}  // namespace

TAVREL_AVX2 int32_t FilterStepsAvx2(const LaneGroup &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepEightLanes<false>(g, c, h);
}

TAVREL_AVX2 int32_t OscillatorStepsAvx2(const LaneGroup &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepEightLanes<true>(g, c, h);
}

TAVREL_AVX2 int32_t FilterColumnStepsAvx2(const LaneColumns &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepEightLanes<false>(g, c, h);
}

TAVREL_AVX2 int32_t OscillatorColumnStepsAvx2(const LaneColumns &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepEightLanes<true>(g, c, h);
}

}  // namespace tavrel
#endif
