// Series of one buffer, each given by its offset and length, through the
// library's routines. For each series: its span runs from its first to its
// last number (NaN outside it); a NaN inside the span stops the whole batch
// before anything is written, unless NaNs are to be carried on as the library
// does. With fill, every entry the library does not write is set to NaN, and
// so are the first maskRows of each span.
#include <cstdint>
#include <limits>

#include "TavrelFilter.h"

namespace {

bool isNan(float value) { return value != value; }

struct Span {
    int64_t start;
    int64_t stop;
};

Span spanOf(const float *series, int64_t length) {
    int64_t start = 0;
    while (start < length && isNan(series[start])) {
        ++start;
    }
    int64_t stop = length;
    while (stop > start && isNan(series[stop - 1])) {
        --stop;
    }
    return {start, stop};
}

int64_t firstNanInside(const float *series, Span span) {
    for (int64_t position = span.start; position < span.stop; ++position) {
        if (isNan(series[position])) {
            return position;
        }
    }
    return -1;
}

void fillOutside(float *result, int64_t length, Span span, int64_t maskRows) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int64_t maskedUpTo = span.start + maskRows < span.stop ? span.start + maskRows : span.stop;
    for (int64_t position = 0; position < maskedUpTo; ++position) {
        result[position] = nan;
    }
    for (int64_t position = span.stop; position < length; ++position) {
        result[position] = nan;
    }
}

}  // namespace

#if defined(_WIN32)
#  define TAVREL_BATCH_API __declspec(dllexport)
#else
#  define TAVREL_BATCH_API __attribute__((visibility("default")))
#endif

extern "C" {

// Returns -1, or the number of the first series with a NaN inside its span
// (its position within that series in *nanPosition); then nothing is written.
// filterResult or oscillatorResult may be NULL: that routine is not run.
TAVREL_BATCH_API int64_t TavrelBatchSeries(
    TavrelFilterFunction filter, TavrelOscillatorFunction oscillator, int32_t period,
    int32_t highPassPeriod, const float *input, const int64_t *offsets, const int64_t *lengths,
    int64_t count, int32_t carryNan, int32_t fill, int64_t maskRows, float *filterResult,
    float *oscillatorResult, int64_t *nanPosition) {
    if (!carryNan) {
        for (int64_t series = 0; series < count; ++series) {
            const float *samples = input + offsets[series];
            int64_t position = firstNanInside(samples, spanOf(samples, lengths[series]));
            if (position >= 0) {
                *nanPosition = position;
                return series;
            }
        }
    }
    for (int64_t series = 0; series < count; ++series) {
        const float *samples = input + offsets[series];
        int64_t length = lengths[series];
        Span span = spanOf(samples, length);
        int32_t spanLength = static_cast<int32_t>(span.stop - span.start);
        if (filterResult != nullptr) {
            float *result = filterResult + offsets[series];
            filter(samples + span.start, period, spanLength, result + span.start);
            if (fill) {
                fillOutside(result, length, span, maskRows);
            }
        }
        if (oscillatorResult != nullptr) {
            float *result = oscillatorResult + offsets[series];
            oscillator(samples + span.start, period, highPassPeriod, spanLength,
                       result + span.start);
            if (fill) {
                fillOutside(result, length, span, maskRows);
            }
        }
    }
    return -1;
}

}  // extern "C"
