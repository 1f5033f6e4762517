/*
 * Instantiates the shared four-lane kernel with SSE2 doubles, as filter and as oscillator, for
 * groups of separate series; without SSE2 it defines nothing.
 */
#include "LaneSteps.h"

#if defined(__SSE2__)
#include "LaneDoublesSse2.h"
#define TAVREL_LANES_TARGET
#include "LanesKernel.h"

namespace tavrel {

int32_t FilterStepsSse2(const LaneGroup &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepLanes<LaneDoublesSse2, false>(g, c, h);
}

int32_t OscillatorStepsSse2(const LaneGroup &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepLanes<LaneDoublesSse2, true>(g, c, h);
}

}  // namespace tavrel
#endif
