// The steps of StreamLanes.h four series at a time, over the vectors of an
// instruction set Q (StreamQuadsSse2.h, StreamQuadsNeon.h,
// StreamQuadsAvx2.h), for the file of that set. That file defines
// TAVREL_STREAM_LANES_TARGET (the target attribute its functions need, or
// nothing) before including this; the functions have internal linkage, so
// that no other file's copy, compiled for another set, stands in for them.
#ifndef TAVREL_STREAM_LANES_KERNEL_H
#define TAVREL_STREAM_LANES_KERNEL_H

#include <cstdint>

#include "Filters.h"
#include "SeriesStream.h"
#include "StreamLaneState.h"

namespace tavrel {
namespace {

// The lanes of struckOut in median, by the strike-out. Out of line: real
// prices rarely need it.
template <class Q>
TAVREL_STREAM_LANES_TARGET __attribute__((noinline)) MedianLanes StruckOut(const MedianLanes (&five)[5],
                                                                           MedianLanes median, int struckOut) {
    float window[5][4], medians[4];
    for (int j = 0; j < 5; ++j) StoreLanes(window[j], five[j]);
    StoreLanes(medians, median);
    for (int lane = 0; lane < 4; ++lane)
        if ((struckOut >> lane) & 1) {
            const float prices[5] = {window[0][lane], window[1][lane], window[2][lane], window[3][lane],
                                     window[4][lane]};
            medians[lane] = MedianOfFive(prices);
        }
    return LoadLanes(medians);
}

// Series k .. k + 3 for each k from first while four are left, with the
// vectors of the instruction set Q; returns the first series not pushed.
template <class Q>
TAVREL_STREAM_LANES_TARGET inline int64_t PushQuads(const SeriesStream &start, const StreamLanes &shared, int64_t first,
                                                    int64_t end, const float *prices, bool skipNaN, float *filters,
                                                    float *oscillators) {
    using D = typename Q::D;
    using Doubles = typename Q::Doubles;
    using Mask = typename Q::Mask;
    // A copy, so that the stores cannot change the pointers.
    const StreamLanes lanes = shared;
    // Each coefficient in one vector for the whole loop, both halves of a
    // lane group's doubles multiplied by it.
    using Coefficient = typename Q::Coefficient;
    const Coefficient gain = Q::Splat(start.smoother.gain), retention = Q::Splat(start.smoother.retention);
    const Coefficient inputGain = Q::Splat(start.highPass.inputGain);
    const Coefficient firstFeedback = Q::Splat(start.highPass.firstFeedback);
    const Coefficient secondFeedback = Q::Splat(start.highPass.secondFeedback), two = Q::Splat(2.0);
    int64_t k = first;
    for (; end - k >= 4; k += 4) {
        const MedianLanes price = LoadLanes(prices + k);
        const MedianLanes w0 = LoadLanes(lanes.window[0] + k), w1 = LoadLanes(lanes.window[1] + k),
                          w2 = LoadLanes(lanes.window[2] + k), w3 = LoadLanes(lanes.window[3] + k);
        const Mask skipped = skipNaN ? Q::Unordered(price, price) : Q::None();
        const Mask filling = Q::Filling(lanes.earlierPrices + k);
        // The lanes that do not step: skipped, or still filling.
        const Mask held = Q::Or(skipped, filling);
        const int heldBits = Q::Bits(held);
        // Usually every lane steps: nothing to keep, nothing to count.
        if (heldBits == 0) {
            StoreLanes(lanes.window[0] + k, w1);
            StoreLanes(lanes.window[1] + k, w2);
            StoreLanes(lanes.window[2] + k, w3);
            StoreLanes(lanes.window[3] + k, price);
        } else {
            StoreLanes(lanes.window[0] + k, Q::Choose(skipped, w0, w1));
            StoreLanes(lanes.window[1] + k, Q::Choose(skipped, w1, w2));
            StoreLanes(lanes.window[2] + k, Q::Choose(skipped, w2, w3));
            StoreLanes(lanes.window[3] + k, Q::Choose(skipped, w3, price));
            Q::Count(lanes.earlierPrices + k, Q::AndNot(skipped, filling));
            if (heldBits == 0xF) {
                StoreLanes(filters + k, Q::NaNs());
                StoreLanes(oscillators + k, Q::NaNs());
                continue;
            }
        }

        MedianLanes median = NetworkMedian(w0, w1, w2, w3, price);
        // As NetworkDecidesMedian: a NaN in the window, or a zero median, is
        // the strike-out's.
        const MedianLanes sum = Q::Add(Q::Add(Q::Add(w0, w1), Q::Add(w2, w3)), price);
        const int struckOut = Q::Bits(Q::Or(Q::Unordered(sum, sum), Q::Zero(median))) & ~heldBits;
        if (__builtin_expect(struckOut != 0, 0)) median = StruckOut<Q>({w0, w1, w2, w3, price}, median, struckOut);

        const Doubles s1 = D::Load(lanes.smoothed + k), s2 = D::Load(lanes.previousSmoothed + k);
        const Doubles o1 = D::Load(lanes.output + k), o2 = D::Load(lanes.previousOutput + k);
        const Doubles s = D::Add(D::Mul(D::Widen(median), Q::Both(gain)), D::Mul(Q::Both(retention), s1));
        const Doubles drive = D::Mul(Q::Both(inputGain), D::Add(D::Sub(s, D::Mul(Q::Both(two), s1)), s2));
        const Doubles o =
            D::Sub(D::Add(drive, D::Mul(Q::Both(firstFeedback), o1)), D::Mul(Q::Both(secondFeedback), o2));
        if (heldBits == 0) {
            D::Store(lanes.smoothed + k, s);
            D::Store(lanes.previousSmoothed + k, s1);
            D::Store(lanes.output + k, o);
            D::Store(lanes.previousOutput + k, o1);
            StoreLanes(filters + k, D::Narrow(s));
            StoreLanes(oscillators + k, D::Narrow(o));
            continue;
        }
        D::Store(lanes.smoothed + k, Q::Choose(held, s1, s));
        D::Store(lanes.previousSmoothed + k, Q::Choose(held, s2, s1));
        D::Store(lanes.output + k, Q::Choose(held, o1, o));
        D::Store(lanes.previousOutput + k, Q::Choose(held, o2, o1));
        StoreLanes(filters + k, Q::Choose(held, Q::NaNs(), D::Narrow(s)));
        StoreLanes(oscillators + k, Q::Choose(held, Q::NaNs(), D::Narrow(o)));
    }
    return k;
}

}  // namespace
}  // namespace tavrel

#endif
