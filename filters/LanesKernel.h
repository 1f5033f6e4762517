// The steps of LaneSteps.h over a vector type D of four double lanes, for the
// file of one instruction set. That file defines TAVREL_LANES_TARGET (the
// target attribute its functions need, or nothing) before including this.
// Every operation is the one-series recursion's, lane by lane, in its order:
// the same doubles in every lane.
#ifndef TAVREL_LANES_KERNEL_H
#define TAVREL_LANES_KERNEL_H

#include <cstdint>

#include "Filters.h"
#include "LaneQuads.h"
#include "LaneSteps.h"
#include "MedianBlock.h"

namespace tavrel {
namespace {

// The network's medians of the four windows in t (t[j] holds sample
// first - 4 + j of every lane): medians[k] ends at first + k. Returns a bit
// (4 * k + lane) for each median it cannot decide (see MedianBlock.h): every
// window of a lane with a NaN among its eight inputs, and zero medians.
TAVREL_LANES_TARGET inline int NetworkMedians(const LaneQuad (&t)[8], LaneQuad (&medians)[4]) {
    // NetworkMedian's pair minima and maxima, each shared by two windows:
    // the window ending at first + k pairs (t[k], t[k + 1]) with
    // (t[k + 2], t[k + 3]).
    LaneQuad pairMin[6], pairMax[6];
    for (int j = 0; j < 6; ++j) {
        pairMin[j] = PairMin(t[j], t[j + 1]);
        pairMax[j] = PairMax(t[j], t[j + 1]);
    }
    for (int k = 0; k < 4; ++k)
        medians[k] = MedianOfPairs(pairMin[k], pairMin[k + 2], pairMax[k], pairMax[k + 2], t[k + 4]);
    // Rare: one test for all four windows, the details only when it fires.
    if (!AnyZeroOrUnordered(medians, t)) return 0;
    int flagged = 0;
    for (int k = 0; k < 4; ++k) flagged |= ZeroLanes(medians[k]) << (4 * k);
    const int withNaN = UnorderedLanes(t[0], t[1]) | UnorderedLanes(t[2], t[3]) | UnorderedLanes(t[4], t[5]) |
                        UnorderedLanes(t[6], t[7]);
    return flagged | withNaN | withNaN << 4 | withNaN << 8 | withNaN << 12;
}

// medians[k] holds, lane by lane, the median of the window ending at
// first + k of that lane's series; the windows the network cannot decide
// are struck out exactly.
template <class D>
TAVREL_LANES_TARGET inline void FourStepsOfMedians(const LaneGroup &group, int32_t first, LaneQuad (&medians)[4]) {
#if !defined(TAVREL_FORCE_SCALAR_MEDIAN)
    LaneQuad older[4], newer[4];
    for (int lane = 0; lane < kLanesPerGroup; ++lane) {
        older[lane] = LoadLanes(group.input[lane] + (first - TAVREL_FIRST_WRITTEN));
        newer[lane] = LoadLanes(group.input[lane] + first);
    }
    Transpose(older);
    Transpose(newer);
    const LaneQuad t[8] = {older[0], older[1], older[2], older[3], newer[0], newer[1], newer[2], newer[3]};
    const int flagged = NetworkMedians(t, medians);
    if (flagged == 0) return;
    float exact[4][kLanesPerGroup];
    for (int k = 0; k < 4; ++k) StoreLanes(exact[k], medians[k]);
    for (int k = 0; k < 4; ++k)
        for (int lane = 0; lane < kLanesPerGroup; ++lane)
            if ((flagged >> (4 * k + lane)) & 1) ExactMedians(group.input[lane], first + k, 1, &exact[k][lane]);
#else
    float exact[4][kLanesPerGroup];
    for (int k = 0; k < 4; ++k)
        for (int lane = 0; lane < kLanesPerGroup; ++lane)
            ExactMedians(group.input[lane], first + k, 1, &exact[k][lane]);
#endif
    for (int k = 0; k < 4; ++k) medians[k] = LoadLanes(exact[k]);
}

// The same for adjacent columns: each row of the window is one load.
template <class D>
TAVREL_LANES_TARGET inline void FourStepsOfMedians(const LaneColumns &group, int32_t first, LaneQuad (&medians)[4]) {
    LaneQuad t[8];
    const float *oldest = group.input + (first - TAVREL_FIRST_WRITTEN) * group.stride;
    for (int j = 0; j < 8; ++j) t[j] = LoadLanes(oldest + j * group.stride);
#if !defined(TAVREL_FORCE_SCALAR_MEDIAN)
    const int flagged = NetworkMedians(t, medians);
    if (flagged == 0) return;
    float exact[4][kLanesPerGroup];
    for (int k = 0; k < 4; ++k) StoreLanes(exact[k], medians[k]);
#else
    const int flagged = 0xFFFF;
    float exact[4][kLanesPerGroup];
#endif
    float rows[8][kLanesPerGroup];
    for (int j = 0; j < 8; ++j) StoreLanes(rows[j], t[j]);
    for (int k = 0; k < 4; ++k)
        for (int lane = 0; lane < kLanesPerGroup; ++lane)
            if ((flagged >> (4 * k + lane)) & 1) {
                const float window[5] = {rows[k][lane], rows[k + 1][lane], rows[k + 2][lane], rows[k + 3][lane],
                                         rows[k + 4][lane]};
                exact[k][lane] = MedianOfFive(window);
            }
    for (int k = 0; k < 4; ++k) medians[k] = LoadLanes(exact[k]);
}

// Results of four steps, out[k] the lanes' at index first + k.
TAVREL_LANES_TARGET inline void StoreSteps(const LaneGroup &group, int32_t first, LaneQuad (&out)[4]) {
    Transpose(out);
    for (int lane = 0; lane < kLanesPerGroup; ++lane) StoreLanes(group.result[lane] + first, out[lane]);
}

TAVREL_LANES_TARGET inline void StoreSteps(const LaneColumns &group, int32_t first, LaneQuad (&out)[4]) {
    for (int k = 0; k < 4; ++k) StoreLanes(group.result + (first + k) * group.stride, out[k]);
}

template <class D, bool kOscillator, class Group>
TAVREL_LANES_TARGET int32_t StepLanes(const Group &shared, const LaneCoefficients &c, LaneHistory &h) {
    // A copy, so that the stores of results cannot change the pointers.
    const Group group = shared;
    using Doubles = typename D::Doubles;
    const Doubles gain = D::Load(c.gain), retention = D::Load(c.retention);
    const Doubles inputGain = D::Load(c.inputGain), firstFeedback = D::Load(c.firstFeedback),
                  secondFeedback = D::Load(c.secondFeedback);
    const double twos[kLanesPerGroup] = {2.0, 2.0, 2.0, 2.0};
    const Doubles two = D::Load(twos);
    Doubles s = D::Load(h.smoothed), s1 = D::Load(h.previousSmoothed);
    Doubles o = D::Load(h.output), o1 = D::Load(h.previousOutput);
    int32_t i = TAVREL_FIRST_WRITTEN;
    for (; group.sampleCount - i >= 4; i += 4) {
        LaneQuad medians[4];
        FourStepsOfMedians<D>(group, i, medians);
        LaneQuad out[4];
        for (int k = 0; k < 4; ++k) {
            const Doubles s2 = s1;
            s1 = s;
            s = D::Add(D::Mul(D::Widen(medians[k]), gain), D::Mul(retention, s1));
            if constexpr (kOscillator) {
                const Doubles drive = D::Mul(inputGain, D::Add(D::Sub(s, D::Mul(two, s1)), s2));
                const Doubles o2 = o1;
                o1 = o;
                o = D::Sub(D::Add(drive, D::Mul(firstFeedback, o1)), D::Mul(secondFeedback, o2));
                out[k] = D::Narrow(o);
            } else {
                out[k] = D::Narrow(s);
            }
        }
        StoreSteps(group, i, out);
    }
    D::Store(h.smoothed, s);
    D::Store(h.previousSmoothed, s1);
    D::Store(h.output, o);
    D::Store(h.previousOutput, o1);
    return i;
}

}  // namespace
}  // namespace tavrel

#endif
