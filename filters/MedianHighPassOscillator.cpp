#include "Filters.h"
#include "Recursions.h"
#include "RunOverMedians.h"

namespace tavrel {
namespace {

// With sixteen vector registers the two chains run fastest side by side in
// one loop. With the eight of 32-bit x86 that loop spills chain values to
// memory, so there each chain gets a loop of its own, with few values live;
// the processor still overlaps the two loops. The output loop stays rolled:
// unrolled, the compiler interleaves it with the first one and spills its
// two outputs to the stack, in the middle of its chain. The values are the
// same either way.
#if defined(__i386__)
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

void MedianHighPassOscillator(const float *input, int32_t smoothingPeriod,
                              int32_t highPassPeriod, int32_t sampleCount, float *result) {
    SmoothedHighPass recursion{ExponentialSmoother(PeriodCoefficient(smoothingPeriod, kSmoothingCycleFactor)),
                               TwoPoleHighPass(PeriodCoefficient(highPassPeriod, kHighPassCycleFactor))};
    RunOverMedians(input, sampleCount, result, recursion);
}

}  // namespace tavrel
