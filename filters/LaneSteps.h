// The vector part of the batch entry: both recursions, four (or with AVX2
// eight) series to a group, from index 4 for as long as all four have samples, in steps of
// four indices. Each instruction set has its own copy (LanesQuads.cpp
// for SSE2 or NEON, LanesAvx2.cpp); Lanes.cpp chooses one and finishes each
// series alone.
#ifndef TAVREL_LANE_STEPS_H
#define TAVREL_LANE_STEPS_H

#include <cstdint>

namespace tavrel {

constexpr int kLanesPerGroup = 4, kMostLanes = 8;

// Per lane, the constants of ExponentialSmoother and TwoPoleHighPass.
struct LaneCoefficients {
    double gain[kMostLanes], retention[kMostLanes];
    double inputGain[kMostLanes], firstFeedback[kMostLanes], secondFeedback[kMostLanes];
};

// Per lane, S and S1 (and for the oscillator O and O1), as the steps left them.
struct LaneHistory {
    double smoothed[kMostLanes] = {}, previousSmoothed[kMostLanes] = {};
    double output[kMostLanes] = {}, previousOutput[kMostLanes] = {};
};

struct LaneGroup {
    const float *input[kMostLanes];
    float *result[kMostLanes];
    int32_t sampleCount;  // the shortest of the group
};

// Adjacent columns of a panel, one series to a lane: sample t of lane l at
// input[t * stride + l], its result at result[t * stride + l]. A row of the
// group is one vector: nothing to transpose.
struct LaneColumns {
    const float *input;
    float *result;
    int64_t stride;
    int32_t sampleCount;
};

// The steps of one instruction set, which return the first index not
// written, and the number of series they take.
struct LaneKernel {
    int32_t (*steps)(const LaneGroup &group, const LaneCoefficients &coefficients, LaneHistory &history);
    int32_t (*columnSteps)(const LaneColumns &group, const LaneCoefficients &coefficients, LaneHistory &history);
    int lanes;
};

// Four series to a group in SSE2 or NEON, whichever the processor has.
int32_t FilterStepsQuads(const LaneGroup &, const LaneCoefficients &, LaneHistory &);
int32_t OscillatorStepsQuads(const LaneGroup &, const LaneCoefficients &, LaneHistory &);
int32_t FilterColumnStepsQuads(const LaneColumns &, const LaneCoefficients &, LaneHistory &);
int32_t OscillatorColumnStepsQuads(const LaneColumns &, const LaneCoefficients &, LaneHistory &);
// Eight series to a group: medians eight to an AVX vector, the recursions
// in two vectors of four.
int32_t FilterStepsAvx2(const LaneGroup &, const LaneCoefficients &, LaneHistory &);
int32_t OscillatorStepsAvx2(const LaneGroup &, const LaneCoefficients &, LaneHistory &);
int32_t FilterColumnStepsAvx2(const LaneColumns &, const LaneCoefficients &, LaneHistory &);
int32_t OscillatorColumnStepsAvx2(const LaneColumns &, const LaneCoefficients &, LaneHistory &);

}  // namespace tavrel

#endif
