// The yardstick of the speed work: both recursions run over medians found
// beforehand, so that only their dependent chain of multiplies and adds is
// left. No implementation of a single series can beat it.
#ifndef TAVREL_BENCH_FLOOR_H
#define TAVREL_BENCH_FLOOR_H

#include <cstdint>
#include <vector>

#include "Filters.h"
#include "MedianBlock.h"
#include "Recursions.h"

namespace floor_yardstick {

constexpr int32_t kPeriod = 10, kHighPassPeriod = 48;

inline std::vector<float> MediansOf(const std::vector<float> &input) {
    std::vector<float> medians(input.size());
    const auto count = static_cast<int32_t>(input.size()) - TAVREL_FIRST_WRITTEN;
    if (count > 0)
        tavrel::ExactMedians(input.data(), TAVREL_FIRST_WRITTEN, count, medians.data() + TAVREL_FIRST_WRITTEN);
    return medians;
}

struct SmoothedHighPass {
    double Step(double median) { return highPass.Step(smoother.Step(median)); }
    tavrel::ExponentialSmoother smoother;
    tavrel::TwoPoleHighPass highPass;
};

inline tavrel::ExponentialSmoother Smoother() {
    return tavrel::ExponentialSmoother(tavrel::PeriodCoefficient(kPeriod, tavrel::kSmoothingCycleFactor));
}

inline SmoothedHighPass Oscillator() {
    return {Smoother(),
            tavrel::TwoPoleHighPass(tavrel::PeriodCoefficient(kHighPassPeriod, tavrel::kHighPassCycleFactor))};
}

template <class Recursion>
void RecursionOnly(const std::vector<float> &medians, std::vector<float> &result, Recursion recursion) {
    for (size_t i = TAVREL_FIRST_WRITTEN; i < medians.size(); ++i)
        result[i] = static_cast<float>(recursion.Step(static_cast<double>(medians[i])));
}

}  // namespace floor_yardstick

#endif
