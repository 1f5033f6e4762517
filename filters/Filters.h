// The arithmetic behind the two exported functions.
#ifndef TAVREL_FILTERS_H
#define TAVREL_FILTERS_H

#include <cstdint>

#include "../exports/TavrelFilter.h"  // TAVREL_FIRST_WRITTEN

namespace tavrel {

// The cycle factors of the smoothing and the high-pass coefficient; 0.707 as
// it stands, not 1/sqrt(2).
constexpr double kSmoothingCycleFactor = 1.0;
constexpr double kHighPassCycleFactor = 0.707;

// Median of five values by striking the largest and smallest twice; the
// result is always one of the five inputs, bit for bit.
float MedianOfFive(const float window[5]);

// ((sin t + cos t) - 1) / cos t for t = ((degreesToRadians * cycleFactor) * 360) / period.
double PeriodCoefficient(int32_t period, double cycleFactor);

void SmoothedMedianFilter(const float *input, int32_t smoothingPeriod, int32_t sampleCount, float *result);

void MedianHighPassOscillator(const float *input, int32_t smoothingPeriod, int32_t highPassPeriod, int32_t sampleCount,
                              float *result);

}  // namespace tavrel

#endif
