// StreamLanes.h's steps with the recursions' doubles four to an AVX vector,
// compiled for AVX2 function by function (the inline functions of other
// headers stay plain x86 code) and called only where the processor has it.
#if defined(__x86_64__) || defined(__i386__)

#include "StreamQuadsAvx2.h"
// (after it: TAVREL_AVX2)
#define TAVREL_STREAM_LANES_TARGET TAVREL_AVX2
#include "StreamLanesKernel.h"

namespace tavrel {

TAVREL_AVX2 int64_t PushQuadsAvx2(const SeriesStream &start, const StreamLanes &lanes, int64_t first, int64_t end,
                                  const float *prices, bool skipNaN, float *filters, float *oscillators) {
    return PushQuads<StreamQuadsAvx2>(start, lanes, first, end, prices, skipNaN, filters, oscillators);
}

}  // namespace tavrel

#endif
