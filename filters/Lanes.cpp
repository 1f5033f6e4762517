#include "Lanes.h"

#include <algorithm>
#include <cstdint>

#include "Filters.h"
#include "LaneSteps.h"
#include "Recursions.h"
#include "RunOverMedians.h"

namespace tavrel {
namespace {

struct SmoothedHighPass {
    double Step(double median) { return highPass.Step(smoother.Step(median)); }
    ExponentialSmoother smoother;
    TwoPoleHighPass highPass;
};

// The routine of one series: the one-series function, and the steps in lanes
// of each set.
template <bool kOscillator>
struct Routine {
    static void Alone(const LaneSeries &s) {
        if constexpr (kOscillator)
            MedianHighPassOscillator(s.input, s.smoothingPeriod, s.highPassPeriod, s.sampleCount, s.result);
        else
            SmoothedMedianFilter(s.input, s.smoothingPeriod, s.sampleCount, s.result);
    }

    static LaneKernel Kernel(LaneSet set) {
        switch (set) {
#if defined(__SSE2__)
            case LaneSet::Sse2:
                return {kOscillator ? OscillatorStepsQuads : FilterStepsQuads,
                        kOscillator ? OscillatorColumnStepsQuads : FilterColumnStepsQuads, 4};
#endif
#if defined(__x86_64__) || defined(__i386__)
            case LaneSet::Avx2:
                return {kOscillator ? OscillatorStepsAvx2 : FilterStepsAvx2,
                        kOscillator ? OscillatorColumnStepsAvx2 : FilterColumnStepsAvx2, 8};
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
            case LaneSet::Neon:
                return {kOscillator ? OscillatorStepsQuads : FilterStepsQuads,
                        kOscillator ? OscillatorColumnStepsQuads : FilterColumnStepsQuads, 4};
#endif
            default: return {nullptr, nullptr, 0};
        }
    }

    // Continues one lane's series alone from index next, with the history
    // the lanes left.
    static void Finish(const LaneSeries &s, int lane, int32_t next, const LaneCoefficients &c, const LaneHistory &h) {
        Resume(lane, c, h, [&](auto &recursion) { RunStepByStep(s.input, next, s.sampleCount, s.result, recursion); });
    }

    // run(recursion) with the recursion of one lane as the lanes left it.
    template <class Run>
    static void Resume(int lane, const LaneCoefficients &c, const LaneHistory &h, Run run) {
        ExponentialSmoother smoother(0.0);
        smoother.gain = c.gain[lane];
        smoother.retention = c.retention[lane];
        smoother.smoothed = h.smoothed[lane];
        if constexpr (kOscillator) {
            TwoPoleHighPass highPass(0.0);
            highPass.inputGain = c.inputGain[lane];
            highPass.firstFeedback = c.firstFeedback[lane];
            highPass.secondFeedback = c.secondFeedback[lane];
            highPass.previousInput = h.smoothed[lane];
            highPass.inputBeforeThat = h.previousSmoothed[lane];
            highPass.previousOutput = h.output[lane];
            highPass.outputBeforeThat = h.previousOutput[lane];
            SmoothedHighPass recursion{smoother, highPass};
            run(recursion);
        } else {
            run(smoother);
        }
    }

    // The constants of a lane. The coefficients' sines and cosines cost
    // about as much as a few hundred samples, so a period the series before
    // had too is not worked out again (a panel's series mostly share theirs).
    struct Known {
        double Coefficient(int32_t wanted, double cycleFactor) {
            if (!known || wanted != period) {
                value = PeriodCoefficient(wanted, cycleFactor);
                period = wanted;
                known = true;
            }
            return value;
        }
        int32_t period = 0;
        bool known = false;
        double value = 0.0;
    };
    struct Cache {
        Known smoothing, highPass;
    };

    static void Coefficients(const LaneSeries &s, int lane, Cache &cache, LaneCoefficients &c) {
        const double smoothing = cache.smoothing.Coefficient(s.smoothingPeriod, kSmoothingCycleFactor);
        const ExponentialSmoother smoother(smoothing);
        c.gain[lane] = smoother.gain;
        c.retention[lane] = smoother.retention;
        if constexpr (kOscillator) {
            const TwoPoleHighPass highPass(cache.highPass.Coefficient(s.highPassPeriod, kHighPassCycleFactor));
            c.inputGain[lane] = highPass.inputGain;
            c.firstFeedback[lane] = highPass.firstFeedback;
            c.secondFeedback[lane] = highPass.secondFeedback;
        } else {
            c.inputGain[lane] = c.firstFeedback[lane] = c.secondFeedback[lane] = 0.0;
        }
    }
};

// Series are taken a chunk at a time, in order; within a chunk they are
// sorted by length, so that a group's four differ little.
constexpr int32_t kChunk = 256;

struct Span {
    uintptr_t begin, end;
    bool written;
};

// Whether a result of the chunk overlaps another result or any input, its
// own included: then the order of the series, and of the steps, matters.
bool AnyResultOverlaps(const LaneSeries *series, int32_t count) {
    Span spans[2 * kChunk];
    int32_t spanCount = 0;
    for (int32_t j = 0; j < count; ++j) {
        const LaneSeries &s = series[j];
        if (s.sampleCount <= TAVREL_FIRST_WRITTEN) continue;
        const auto length = static_cast<uintptr_t>(s.sampleCount) * sizeof(float);
        const auto input = reinterpret_cast<uintptr_t>(s.input);
        const auto result = reinterpret_cast<uintptr_t>(s.result + TAVREL_FIRST_WRITTEN);
        spans[spanCount++] = {input, input + length, false};
        spans[spanCount++] = {result, result + (length - TAVREL_FIRST_WRITTEN * sizeof(float)), true};
    }
    std::sort(spans, spans + spanCount, [](const Span &a, const Span &b) { return a.begin < b.begin; });
    // Sweeping by start: the furthest end so far of any span and of the
    // written ones.
    uintptr_t end = 0, writtenEnd = 0;
    for (int32_t k = 0; k < spanCount; ++k) {
        const Span &span = spans[k];
        if (k > 0 && (span.begin < writtenEnd || (span.written && span.begin < end))) return true;
        end = std::max(end, span.end);
        if (span.written) writtenEnd = std::max(writtenEnd, span.end);
    }
    return false;
}

template <bool kOscillator>
void RunChunk(const LaneSeries *series, int32_t count, LaneKernel kernel) {
    using R = Routine<kOscillator>;
    if (kernel.steps == nullptr || AnyResultOverlaps(series, count)) {
        for (int32_t j = 0; j < count; ++j) R::Alone(series[j]);
        return;
    }
    int32_t order[kChunk];
    for (int32_t j = 0; j < count; ++j) order[j] = j;
    std::sort(order, order + count,
              [&](int32_t a, int32_t b) { return series[a].sampleCount > series[b].sampleCount; });
    typename R::Cache cache;
    int32_t j = 0;
    const int lanes = kernel.lanes;
    for (; count - j >= lanes; j += lanes) {
        LaneGroup group;
        LaneCoefficients coefficients;
        group.sampleCount = series[order[j + lanes - 1]].sampleCount;
        for (int lane = 0; lane < lanes; ++lane) {
            const LaneSeries &s = series[order[j + lane]];
            group.input[lane] = s.input;
            group.result[lane] = s.result;
            R::Coefficients(s, lane, cache, coefficients);
        }
        if (group.sampleCount <= TAVREL_FIRST_WRITTEN) break;
        LaneHistory history;
        const int32_t next = kernel.steps(group, coefficients, history);
        for (int lane = 0; lane < lanes; ++lane) R::Finish(series[order[j + lane]], lane, next, coefficients, history);
    }
    for (; j < count; ++j) R::Alone(series[order[j]]);
}

template <bool kOscillator>
LaneKernel KernelOf(LaneSet set) {
    if (set == LaneSet::Best) {
        set = LaneSetAvailable(LaneSet::Avx2)   ? LaneSet::Avx2
              : LaneSetAvailable(LaneSet::Sse2) ? LaneSet::Sse2
              : LaneSetAvailable(LaneSet::Neon) ? LaneSet::Neon
                                                : LaneSet::OneAtATime;
    }
    return LaneSetAvailable(set) ? Routine<kOscillator>::Kernel(set) : LaneKernel{nullptr, nullptr, 0};
}

template <bool kOscillator>
void RunLanes(const LaneSeries *series, int32_t count, LaneSet set) {
    const LaneKernel kernel = KernelOf<kOscillator>(set);
    for (int32_t first = 0; first < count; first += kChunk)
        RunChunk<kOscillator>(series + first, std::min(kChunk, count - first), kernel);
}

// RunStepByStep down one column of the panel.
template <class Recursion>
void RunColumnStepByStep(const LanePanel &p, int32_t column, int32_t first, Recursion &recursion) {
    const float *input = p.input + column;
    float *result = p.result + column;
    const int64_t stride = p.stride;
    for (int32_t i = first; i < p.rows; ++i) {
        const float *oldest = input + (i - TAVREL_FIRST_WRITTEN) * stride;
        const float window[5] = {oldest[0], oldest[stride], oldest[2 * stride], oldest[3 * stride], oldest[4 * stride]};
        result[i * stride] = static_cast<float>(recursion.Step(static_cast<double>(MedianOfFive(window))));
    }
}

// Whether the panel's results can change its input or each other.
bool ResultOverlapsPanel(const LanePanel &p) {
    if (p.stride < p.columns) return true;
    const auto extent = static_cast<uintptr_t>((p.rows - 1) * p.stride + p.columns) * sizeof(float);
    const auto input = reinterpret_cast<uintptr_t>(p.input);
    const auto result = reinterpret_cast<uintptr_t>(p.result + TAVREL_FIRST_WRITTEN * p.stride);
    const auto written = extent - static_cast<uintptr_t>(TAVREL_FIRST_WRITTEN * p.stride) * sizeof(float);
    return result < input + extent && input < result + written;
}

// Columns go a band of groups at a time, down tiles of rows: the band's
// rows of a tile share their cache lines and pages, which the hardware
// cannot fetch ahead one column at a time (rows lie far apart).
constexpr int32_t kBandGroups = 16, kTileRows = 512;

template <bool kOscillator>
void RunColumns(const LanePanel &p, LaneSet set) {
    using R = Routine<kOscillator>;
    if (p.rows <= TAVREL_FIRST_WRITTEN || p.columns <= 0) return;
    typename R::Cache cache;
    LaneCoefficients coefficients;
    const LaneSeries like{nullptr, nullptr, p.rows, p.smoothingPeriod, p.highPassPeriod};
    for (int lane = 0; lane < kMostLanes; ++lane) R::Coefficients(like, lane, cache, coefficients);
    const LaneKernel kernel = KernelOf<kOscillator>(set);
    const int32_t lanes = kernel.lanes;
    int32_t column = 0;
    if (kernel.columnSteps != nullptr && p.columns >= lanes && !ResultOverlapsPanel(p)) {
        for (; column < p.columns; column += kBandGroups * lanes) {
            // The band's last group ends at the last column; it may start
            // among columns done already, which get the same bits again.
            int32_t firsts[kBandGroups], groups = 0;
            for (; groups < kBandGroups && column + groups * lanes < p.columns; ++groups)
                firsts[groups] = std::min(column + groups * lanes, p.columns - lanes);
            LaneHistory histories[kBandGroups];
            int32_t next = TAVREL_FIRST_WRITTEN;
            // The steps resume from the histories a tile at a time: the
            // sample before next is the newest of the tile's first window.
            while (p.rows - next >= 4) {
                const int32_t top = next - TAVREL_FIRST_WRITTEN;
                const int32_t height = std::min(p.rows - top, kTileRows + TAVREL_FIRST_WRITTEN);
                int32_t done = 0;
                for (int32_t g = 0; g < groups; ++g) {
                    const int64_t offset = top * p.stride + firsts[g];
                    const LaneColumns group{p.input + offset, p.result + offset, p.stride, height};
                    done = kernel.columnSteps(group, coefficients, histories[g]);
                }
                next = top + done;
            }
            for (int32_t g = 0; g < groups; ++g)
                for (int lane = 0; lane < lanes; ++lane)
                    R::Resume(lane, coefficients, histories[g],
                              [&](auto &recursion) { RunColumnStepByStep(p, firsts[g] + lane, next, recursion); });
        }
    }
    const LaneHistory fresh;
    for (; column < p.columns; ++column)
        R::Resume(0, coefficients, fresh,
                  [&](auto &recursion) { RunColumnStepByStep(p, column, TAVREL_FIRST_WRITTEN, recursion); });
}

}  // namespace

bool LaneSetAvailable(LaneSet set) {
    switch (set) {
        case LaneSet::Best:
        case LaneSet::OneAtATime: return true;
#if defined(__SSE2__)
        case LaneSet::Sse2: return true;
#endif
#if defined(__x86_64__) || defined(__i386__)
        case LaneSet::Avx2: return __builtin_cpu_supports("avx2");
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
        case LaneSet::Neon: return true;
#endif
        default: return false;
    }
}

void SmoothedMedianFilterLanes(const LaneSeries *series, int32_t count, LaneSet set) {
    RunLanes<false>(series, count, set);
}

void MedianHighPassOscillatorLanes(const LaneSeries *series, int32_t count, LaneSet set) {
    RunLanes<true>(series, count, set);
}

void SmoothedMedianFilterColumns(const LanePanel &panel, LaneSet set) { RunColumns<false>(panel, set); }

void MedianHighPassOscillatorColumns(const LanePanel &panel, LaneSet set) { RunColumns<true>(panel, set); }

}  // namespace tavrel
