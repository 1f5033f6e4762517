// The state of many streams with the same periods as a structure of arrays,
// and the moves of one series between it and a SeriesStream.
#ifndef TAVREL_STREAM_LANE_STATE_H
#define TAVREL_STREAM_LANE_STATE_H

#include <cstdint>

#include "SeriesStream.h"

namespace tavrel {

// Each array holds one entry per series.
struct StreamLanes {
    float *window[4];  // the last four prices, oldest first
    double *smoothed, *previousSmoothed, *output, *previousOutput;
    int32_t *earlierPrices;  // as SeriesStream's
};

// Series k of lanes as a SeriesStream that continues as it does, from the
// shared coefficients of start.
inline SeriesStream StreamOfLane(const SeriesStream &start, const StreamLanes &lanes, int64_t k) {
    SeriesStream stream = start;
    stream.smoother.smoothed = lanes.smoothed[k];
    stream.highPass.previousInput = lanes.smoothed[k];
    stream.highPass.inputBeforeThat = lanes.previousSmoothed[k];
    stream.highPass.previousOutput = lanes.output[k];
    stream.highPass.outputBeforeThat = lanes.previousOutput[k];
    for (int j = 0; j < 4; ++j) stream.window[j] = lanes.window[j][k];
    stream.earlierPrices = lanes.earlierPrices[k];
    return stream;
}

// The state of stream as series k of lanes. (Its smoother's value is always
// its high-pass's previous input.)
inline void SetLane(const SeriesStream &stream, const StreamLanes &lanes, int64_t k) {
    lanes.smoothed[k] = stream.highPass.previousInput;
    lanes.previousSmoothed[k] = stream.highPass.inputBeforeThat;
    lanes.output[k] = stream.highPass.previousOutput;
    lanes.previousOutput[k] = stream.highPass.outputBeforeThat;
    for (int j = 0; j < 4; ++j) lanes.window[j][k] = stream.window[j];
    lanes.earlierPrices[k] = stream.earlierPrices;
}

}  // namespace tavrel

#endif
