// The two entry points a host binds to. They take the library's own
// floating-point modes for the call and hand over to filters/, so the
// arithmetic can change shape without touching the boundary.
#include "TavrelFilter.h"

#include "../filters/Filters.h"
#include "OwnFloatingPointModes.h"

// Hosts written in other languages may enter with the stack aligned to 4
// bytes only; 32-bit entry points realign it before any SSE code runs.
#if defined(__i386__)
#define TAVREL_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define TAVREL_REALIGN_STACK
#endif

extern "C" {

TAVREL_API TAVREL_REALIGN_STACK void TAVREL_CALL TavrelFilter(const float *input, int32_t smoothingPeriod,
                                                              int32_t sampleCount, float *result) {
    const tavrel::OwnFloatingPointModes modes;
    tavrel::SmoothedMedianFilter(input, smoothingPeriod, sampleCount, result);
}

TAVREL_API TAVREL_REALIGN_STACK void TAVREL_CALL TavrelOscillator(const float *input, int32_t smoothingPeriod,
                                                                  int32_t highPassPeriod, int32_t sampleCount,
                                                                  float *result) {
    const tavrel::OwnFloatingPointModes modes;
    tavrel::MedianHighPassOscillator(input, smoothingPeriod, highPassPeriod, sampleCount, result);
}

}  // extern "C"
