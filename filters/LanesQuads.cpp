// The steps in four lanes of the 128-bit vectors this processor has: SSE2 on
// x86, NEON on AArch64 (LaneSet::Sse2 and LaneSet::Neon).
#include "LaneSteps.h"

#if defined(__SSE2__)
#include "LaneDoublesSse2.h"
#define TAVREL_QUAD_DOUBLES LaneDoublesSse2
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include "LaneDoublesNeon.h"
#define TAVREL_QUAD_DOUBLES LaneDoublesNeon
#endif

#if defined(TAVREL_QUAD_DOUBLES)
#define TAVREL_LANES_TARGET
#include "LanesKernel.h"

namespace tavrel {

int32_t FilterStepsQuads(const LaneGroup &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepLanes<TAVREL_QUAD_DOUBLES, false>(g, c, h);
}

int32_t OscillatorStepsQuads(const LaneGroup &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepLanes<TAVREL_QUAD_DOUBLES, true>(g, c, h);
}

int32_t FilterColumnStepsQuads(const LaneColumns &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepLanes<TAVREL_QUAD_DOUBLES, false>(g, c, h);
}

int32_t OscillatorColumnStepsQuads(const LaneColumns &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepLanes<TAVREL_QUAD_DOUBLES, true>(g, c, h);
}

}  // namespace tavrel
#endif
