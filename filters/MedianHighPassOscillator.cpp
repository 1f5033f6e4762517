#include "Filters.h"
#include "Recursions.h"
#include "RunOverMedians.h"

namespace tavrel {
namespace {

// On x86 each chain gets a loop of its own, with few values live, and the
// processor overlaps the two loops. In one loop, with the products and the
// next block's medians beside the two chains, the 64-bit build (gcc 12,
// SysV or Windows conventions alike) ran at 1.04 to 1.16 times a plain loop
// over stored medians on an AMD EPYC, and with the eight vector registers of
// 32-bit x86 that loop spills chain values to memory. The output loop stays
// rolled: unrolled, the compiler interleaves it with the first one and spills
// its two outputs to the stack, in the middle of its chain. Elsewhere
// (AArch64, WebAssembly) the one loop is kept. The values are the same
// either way.
#if defined(__i386__) || defined(__x86_64__)
constexpr bool kOneLoopPerChain = true;
#else
constexpr bool kOneLoopPerChain = false;
#endif

struct SmoothedHighPass {
    // With the chains in loops of their own, the products of a block are
    // formed two to a vector, fewer operations in flight beside the chains.
    static constexpr bool kGainsInPairs = kOneLoopPerChain;

    double Gain() const { return smoother.Gain(); }
    double Step(double median) { return highPass.Step(smoother.Step(median)); }

    template <int N>
    void StepBlock(const double (&gainedMedians)[N], float *result) {
        if constexpr (kOneLoopPerChain) {
            double drive[N];
            for (int k = 0; k < N; ++k) drive[k] = highPass.Drive(smoother.StepGained(gainedMedians[k]));
#pragma GCC unroll 1
            for (int k = 0; k < N; ++k) result[k] = static_cast<float>(highPass.Feedback(drive[k]));
        } else {
            for (int k = 0; k < N; ++k)
                result[k] = static_cast<float>(highPass.Step(smoother.StepGained(gainedMedians[k])));
        }
    }

    ExponentialSmoother smoother;
    TwoPoleHighPass highPass;
};

}  // namespace

void MedianHighPassOscillator(const float *input, int32_t smoothingPeriod, int32_t highPassPeriod, int32_t sampleCount,
                              float *result) {
    SmoothedHighPass recursion{ExponentialSmoother(PeriodCoefficient(smoothingPeriod, kSmoothingCycleFactor)),
                               TwoPoleHighPass(PeriodCoefficient(highPassPeriod, kHighPassCycleFactor))};
    RunOverMedians(input, sampleCount, result, recursion);
}

}  // namespace tavrel
