// The two exported routines and their models behind one shape, so that each
// contract test runs over both.
#ifndef TAVREL_TEST_ROUTINES_H
#define TAVREL_TEST_ROUTINES_H

#include <functional>
#include <string>
#include <vector>

#include "ReferenceModel.h"
#include "TavrelFilter.h"

namespace testing_series {

using SeriesCall = std::function<void(const float *input, int32_t sampleCount, float *result)>;

struct Routine {
    std::string name;
    // Both callables take the same arguments, with the periods already bound, so a test can swap
    // one for the other.
    SeriesCall library;
    SeriesCall model;
};

// The order matters: the model comparison tests take the filter as [0] and the oscillator as [1].
// Periods are captured by value, so the callables outlive this call.
inline std::vector<Routine> RoutinesWithPeriods(int32_t period, int32_t highPassPeriod) {
    return {
        {"TavrelFilter(" + std::to_string(period) + ")",
         [=](const float *in, int32_t n, float *out) { TavrelFilter(in, period, n, out); },
         [=](const float *in, int32_t n, float *out) { model::Filter(in, period, n, out); }},
        {"TavrelOscillator(" + std::to_string(period) + "," + std::to_string(highPassPeriod) + ")",
         [=](const float *in, int32_t n, float *out) { TavrelOscillator(in, period, highPassPeriod, n, out); },
         [=](const float *in, int32_t n, float *out) { model::Oscillator(in, period, highPassPeriod, n, out); }},
    };
}

inline std::vector<Routine> DefaultRoutines() { return RoutinesWithPeriods(10, 48); }

// Prefilling makes entries a routine leaves alone compare equal between two runs, while a stray
// write to the first four shows up as a difference. The result is a separate buffer, so the series
// never overlap here.
inline std::vector<float> RunSeries(const SeriesCall &call, const std::vector<float> &input, float fill = -12345.5f) {
    std::vector<float> result(input.size(), fill);
    call(input.data(), static_cast<int32_t>(input.size()), result.data());
    return result;
}

}  // namespace testing_series

#endif
