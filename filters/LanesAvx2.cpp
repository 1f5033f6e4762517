// Compiled for AVX2 function by function (never for the whole file, whose
// inline functions from other headers must stay plain x86 code); called only
// where the processor has AVX2.
#include "LaneSteps.h"

#if defined(__x86_64__) || defined(__i386__)
#include "LaneDoublesAvx2.h"
#define TAVREL_LANES_TARGET TAVREL_AVX2
#include "LanesKernel.h"

namespace tavrel {

TAVREL_AVX2 int32_t FilterStepsAvx2(const LaneGroup &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepLanes<LaneDoublesAvx2, false>(g, c, h);
}

TAVREL_AVX2 int32_t OscillatorStepsAvx2(const LaneGroup &g, const LaneCoefficients &c, LaneHistory &h) {
    return StepLanes<LaneDoublesAvx2, true>(g, c, h);
}

}  // namespace tavrel
#endif
