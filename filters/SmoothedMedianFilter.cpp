/*
 * Smooths the running medians of five samples exponentially, from a zero start.
 */
#include "Filters.h"
#include "Recursions.h"
#include "RunOverMedians.h"

namespace tavrel {

// Leaves result untouched before index TAVREL_FIRST_WRITTEN.
void SmoothedMedianFilter(const float *input, int32_t smoothingPeriod, int32_t sampleCount, float *result) {
    ExponentialSmoother smoother(PeriodCoefficient(smoothingPeriod, kSmoothingCycleFactor));
    RunOverMedians(input, sampleCount, result, smoother);
}

}  // namespace tavrel
