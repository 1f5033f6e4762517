// The vector part of the batch entry: both recursions, four series to a
// group, from index 4 for as long as all four have samples, in steps of
// four indices. Each instruction set has its own copy (LanesSse2.cpp,
// LanesAvx2.cpp, LanesNeon.cpp); Lanes.cpp chooses one and finishes each
// series alone.
#ifndef TAVREL_LANE_STEPS_H
#define TAVREL_LANE_STEPS_H

#include <cstdint>

namespace tavrel {

constexpr int kLanesPerGroup = 4;

// Per lane, the constants of ExponentialSmoother and TwoPoleHighPass.
struct LaneCoefficients {
    double gain[kLanesPerGroup], retention[kLanesPerGroup];
    double inputGain[kLanesPerGroup], firstFeedback[kLanesPerGroup], secondFeedback[kLanesPerGroup];
};

// Per lane, S and S1 (and for the oscillator O and O1), as the steps left them.
struct LaneHistory {
    double smoothed[kLanesPerGroup] = {}, previousSmoothed[kLanesPerGroup] = {};
    double output[kLanesPerGroup] = {}, previousOutput[kLanesPerGroup] = {};
};

struct LaneGroup {
    const float *input[kLanesPerGroup];
    float *result[kLanesPerGroup];
    int32_t sampleCount;  // the shortest of the four
};

// Returns the first index not written.
using LaneStepFunction = int32_t (*)(const LaneGroup &group, const LaneCoefficients &coefficients,
                                     LaneHistory &history);

int32_t FilterStepsSse2(const LaneGroup &, const LaneCoefficients &, LaneHistory &);
int32_t OscillatorStepsSse2(const LaneGroup &, const LaneCoefficients &, LaneHistory &);
int32_t FilterStepsAvx2(const LaneGroup &, const LaneCoefficients &, LaneHistory &);
int32_t OscillatorStepsAvx2(const LaneGroup &, const LaneCoefficients &, LaneHistory &);
int32_t FilterStepsNeon(const LaneGroup &, const LaneCoefficients &, LaneHistory &);
int32_t OscillatorStepsNeon(const LaneGroup &, const LaneCoefficients &, LaneHistory &);

}  // namespace tavrel

#endif
