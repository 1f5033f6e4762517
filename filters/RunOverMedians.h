// The loop both routines share: one step per index from TAVREL_FIRST_WRITTEN
// on, each feeding the median of the five samples ending there to the
// routine's recursion.
#ifndef TAVREL_RUN_OVER_MEDIANS_H
#define TAVREL_RUN_OVER_MEDIANS_H

#include <cstdint>

#include "Filters.h"
#include "MedianBlock.h"

#if defined(__SSE2__)
#include "MedianNetworkSse2.h"
#endif

namespace tavrel {

// Step by step, each window copied before result[i] is stored: the order that
// decides the results when one array serves as both series.
template <class Recursion>
void RunStepByStep(const float *input, int32_t first, int32_t sampleCount, float *result, Recursion &recursion) {
    for (int32_t i = first; i < sampleCount; ++i) {
        float median;
        ExactMedians(input, i, 1, &median);
        result[i] = static_cast<float>(recursion.Step(static_cast<double>(median)));
    }
}

inline bool ResultOverlapsInput(const float *input, int32_t sampleCount, const float *result) {
    const auto inputBegin = reinterpret_cast<uintptr_t>(input);
    const auto resultBegin = reinterpret_cast<uintptr_t>(result + TAVREL_FIRST_WRITTEN);
    const auto length = static_cast<uintptr_t>(sampleCount) * sizeof(float);
    return resultBegin < inputBegin + length &&
           inputBegin < resultBegin + (length - TAVREL_FIRST_WRITTEN * sizeof(float));
}

// The products m * g of a block's medians, one at a time or (kInPairs, with
// SSE2) two to a vector; a product is the same double either way.
template <bool kInPairs>
void GainBlock(const float (&medians)[kMedianBlock], double gain, double (&gainedMedians)[kMedianBlock]) {
#if defined(__SSE2__)
    if constexpr (kInPairs) {
        GainInPairs(medians, gain, gainedMedians);
        return;
    }
#endif
    for (int32_t k = 0; k < kMedianBlock; ++k) gainedMedians[k] = static_cast<double>(medians[k]) * gain;
}

// Medians, and their products with the gain, are found a block at a time,
// one block ahead of the recursion, so that this work overlaps the
// recursion's dependent chain of multiplies and adds and is never stuck
// behind its waiting steps; the values are the same as one step at a time.
// The recursion steps in a copy whose address is never taken, so that its
// state stays in registers, stored back once after the last block. It
// provides
//   double Gain() const     g, by which each step first multiplies its median;
//   double Step(double m)   one step from the median m, giving the new value;
//   template <int N> void StepBlock(const double (&gainedMedians)[N], float *result)
//                           N steps from the products m * g formed ahead,
//                           storing result[0 .. N-1] as N calls of Step would;
//   static constexpr bool kGainsInPairs
//                           whether the products are formed two to a vector
//                           (which is faster for that recursion).
// Returns the first index after the last whole block.
template <class Recursion>
int32_t RunBlocks(const float *input, int32_t sampleCount, float *result, Recursion &recursion) {
    Recursion running = recursion;
    const double gain = running.Gain();
    int32_t i = TAVREL_FIRST_WRITTEN;
    if (sampleCount - i >= kMedianBlock) {
        float medians[kMedianBlock];
        BlockOfMedians(input, i, medians);
        for (; sampleCount - i >= kMedianBlock; i += kMedianBlock) {
            double gainedMedians[kMedianBlock];
            GainBlock<Recursion::kGainsInPairs>(medians, gain, gainedMedians);
            if (sampleCount - i >= 2 * kMedianBlock) BlockOfMedians(input, i + kMedianBlock, medians);
            running.StepBlock(gainedMedians, result + i);
        }
    }
    recursion = running;
    return i;
}

template <class Recursion>
void RunOverMedians(const float *input, int32_t sampleCount, float *result, Recursion recursion) {
    if (sampleCount <= TAVREL_FIRST_WRITTEN) return;
    if (ResultOverlapsInput(input, sampleCount, result)) {
        RunStepByStep(input, TAVREL_FIRST_WRITTEN, sampleCount, result, recursion);
        return;
    }
    const int32_t i = RunBlocks(input, sampleCount, result, recursion);
    RunStepByStep(input, i, sampleCount, result, recursion);
}

}  // namespace tavrel

#endif
