// The loop both routines share: one step per index from 4 on, each taking
// the median of a fresh copy of the five samples ending there. The copy is
// made before result[i] is stored, so one array may serve as both series.
#ifndef TAVREL_WINDOW_FRAME_H
#define TAVREL_WINDOW_FRAME_H

#include <cstdint>

#include "Filters.h"

namespace tavrel {

template <class Recursion>
void RunOverMedians(const float *input, int32_t sampleCount, float *result,
                    Recursion &recursion) {
    for (int32_t i = 4; i < sampleCount; ++i) {
        const float window[5] = {input[i - 4], input[i - 3], input[i - 2], input[i - 1],
                                 input[i]};
        const double median = static_cast<double>(MedianOfFive(window));
        result[i] = static_cast<float>(recursion.Step(median));
    }
}

}  // namespace tavrel

#endif
