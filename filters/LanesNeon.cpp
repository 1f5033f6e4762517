/*
 * Instantiates the shared four-lane kernel with NEON doubles, as filter and as oscillator, for
 * groups of separate series; without AArch64 NEON it defines nothing.
 */
#include "LaneSteps.h"

#if defined(__aarch64__) && defined(__ARM_NEON)
#include "LaneDoublesNeon.h"
#define TAVREL_LANES_TARGET
#include "LanesKernel.h"

namespace tavrel {

int32_t FilterStepsNeon(const LaneGroup &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepLanes<LaneDoublesNeon, false>(g, c, h);
}

int32_t OscillatorStepsNeon(const LaneGroup &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepLanes<LaneDoublesNeon, true>(g, c, h);
}

}  // namespace tavrel
#endif
