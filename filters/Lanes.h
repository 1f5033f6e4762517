// Many independent series at once, two or four to a vector: each series gets
// the same bits as SmoothedMedianFilter or MedianHighPassOscillator would
// give it alone. For callers inside the project (bindings, the tool); not
// exported from the library.
#ifndef TAVREL_LANES_H
#define TAVREL_LANES_H

#include <cstdint>

namespace tavrel {

struct LaneSeries {
    const float *input;
    float *result;
    int32_t sampleCount;
    int32_t smoothingPeriod;
    int32_t highPassPeriod;  // the oscillator's only
};

// Which vectors carry the lanes. Best is the widest this processor has;
// OneAtATime runs each series alone, as the exported functions do.
enum class LaneSet { Best, OneAtATime, Sse2, Avx2, Neon };

bool LaneSetAvailable(LaneSet set);

// Series of any lengths and periods. Groups of four series (eight with
// AVX2) of similar length share vectors (a group's longer series finish
// alone); where a result
// overlaps any series of the batch, the series are run one at a time, in
// order, so that the bits are still those of one call after another.
void SmoothedMedianFilterLanes(const LaneSeries *series, int32_t count, LaneSet set = LaneSet::Best);
void MedianHighPassOscillatorLanes(const LaneSeries *series, int32_t count, LaneSet set = LaneSet::Best);

// A panel whose series are its columns, as a table of dates by symbols lies
// in memory: sample t of column s at input[t * stride + s], its result at
// result[t * stride + s]. Every column has rows samples and the same periods.
struct LanePanel {
    const float *input;
    float *result;
    int64_t stride;
    int32_t rows, columns;
    int32_t smoothingPeriod, highPassPeriod;  // the oscillator's only
};

// Each column gets the bits the one-series function gives it alone. The
// lanes are adjacent columns, so that a row of a group is one vector (no
// copies); a width that is not a multiple of the lanes ends with a group
// moved left over columns already done. Where the result overlaps the input,
// the columns are run one after another, step by step, as the one-series
// function runs one array that is both.
void SmoothedMedianFilterColumns(const LanePanel &panel, LaneSet set = LaneSet::Best);
void MedianHighPassOscillatorColumns(const LanePanel &panel, LaneSet set = LaneSet::Best);

}  // namespace tavrel

#endif
