#include "Filters.h"
#include "Recursions.h"
#include "WindowFrame.h"

namespace tavrel {
namespace {

// 0.707 as it stands, not 1/sqrt(2).
constexpr double kHighPassCycleFactor = 0.707;

struct SmoothedHighPass {
    double Step(double median) { return highPass.Step(smoother.Step(median)); }

    ExponentialSmoother smoother;
    TwoPoleHighPass highPass;
};

}  // namespace

void MedianHighPassOscillator(const float *input, int32_t smoothingPeriod,
                              int32_t highPassPeriod, int32_t sampleCount, float *result) {
    SmoothedHighPass recursion{ExponentialSmoother(PeriodCoefficient(smoothingPeriod, 1.0)),
                               TwoPoleHighPass(PeriodCoefficient(highPassPeriod, kHighPassCycleFactor))};
    RunOverMedians(input, sampleCount, result, recursion);
}

}  // namespace tavrel
