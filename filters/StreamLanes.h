// One new price of each of many series with the same periods, the series in
// vector lanes: SeriesStream's window, median and recursions lane by lane,
// in its order (no fused operation), so that every lane gives the bits one
// SeriesStream gives for that series. The state is a structure of arrays,
// 52 bytes a series, so that a panel of thousands stays in cache; the
// coefficients are one SeriesStream's, shared by all.
//
// A series whose price is NaN may be skipped (skipNaN): its state stays as
// it was and both its values are NaN. Values a push does not write (the
// first four prices) are NaN too.
#ifndef TAVREL_STREAM_LANES_H
#define TAVREL_STREAM_LANES_H

#include <cstdint>
#include <limits>

#include "Lanes.h"
#include "SeriesStream.h"
#include "StreamLaneState.h"

#if defined(TAVREL_FORCE_SCALAR_MEDIAN)
#elif defined(__SSE2__)
#include "StreamQuadsSse2.h"
#define TAVREL_STREAM_QUADS StreamQuadsSse2
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include "StreamQuadsNeon.h"
#define TAVREL_STREAM_QUADS StreamQuadsNeon
#endif
#if defined(TAVREL_STREAM_QUADS)
#define TAVREL_STREAM_LANES_TARGET
#include "StreamLanesKernel.h"
#endif
#if defined(TAVREL_STREAM_QUADS) && (defined(__x86_64__) || defined(__i386__))
#define TAVREL_STREAM_LANES_AVX2
#endif

namespace tavrel {

// Series k alone, through SeriesStream itself.
inline void PushLane(const SeriesStream &start, const StreamLanes &lanes, int64_t k, float price, bool skipNaN,
                     float &filter, float &oscillator) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    filter = oscillator = nan;
    if (skipNaN && price != price) return;
    SeriesStream stream = StreamOfLane(start, lanes, k);
    if (!stream.Push(price, filter, oscillator)) filter = oscillator = nan;
    SetLane(stream, lanes, k);
}

#if defined(TAVREL_STREAM_LANES_AVX2)
// PushQuads with the doubles four to an AVX vector (StreamLanesAvx2.cpp), for
// a processor with AVX2.
int64_t PushQuadsAvx2(const SeriesStream &start, const StreamLanes &lanes, int64_t first, int64_t end,
                      const float *prices, bool skipNaN, float *filters, float *oscillators);
#endif

// prices[k] into series k, for k in [first, first + count), in the vectors
// of set (Best: the widest this processor has; one the processor lacks, or
// OneAtATime, pushes each series alone).
inline void PushLanes(const SeriesStream &start, const StreamLanes &lanes, int64_t first, int64_t count,
                      const float *prices, bool skipNaN, float *filters, float *oscillators,
                      LaneSet set = LaneSet::Best) {
    int64_t k = first;
    const int64_t end = first + count;
#if defined(TAVREL_STREAM_QUADS)
#if defined(TAVREL_STREAM_LANES_AVX2)
    if ((set == LaneSet::Best || set == LaneSet::Avx2) && LaneSetAvailable(LaneSet::Avx2))
        k = PushQuadsAvx2(start, lanes, k, end, prices, skipNaN, filters, oscillators);
    else if (set == LaneSet::Best || set == LaneSet::Sse2)
#elif defined(__SSE2__)
    if (set == LaneSet::Best || set == LaneSet::Sse2)
#else
    if (set == LaneSet::Best || set == LaneSet::Neon)
#endif
        k = PushQuads<TAVREL_STREAM_QUADS>(start, lanes, k, end, prices, skipNaN, filters, oscillators);
#else
    (void)set;
#endif
    for (; k < end; ++k) PushLane(start, lanes, k, prices[k], skipNaN, filters[k], oscillators[k]);
}

}  // namespace tavrel

#endif
