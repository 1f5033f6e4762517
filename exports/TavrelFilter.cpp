// The two entry points a host binds to. They only hand over to filters/, so
// the arithmetic can change shape without touching the boundary.
#include "TavrelFilter.h"

#include "../filters/Filters.h"

extern "C" {

TAVREL_API void TAVREL_CALL TavrelFilter(const float *input, int32_t smoothingPeriod,
                                         int32_t sampleCount, float *result) {
    tavrel::SmoothedMedianFilter(input, smoothingPeriod, sampleCount, result);
}

TAVREL_API void TAVREL_CALL TavrelOscillator(const float *input, int32_t smoothingPeriod,
                                             int32_t highPassPeriod, int32_t sampleCount,
                                             float *result) {
    tavrel::MedianHighPassOscillator(input, smoothingPeriod, highPassPeriod, sampleCount, result);
}

}  // extern "C"
