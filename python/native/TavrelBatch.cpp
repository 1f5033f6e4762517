// Series of one buffer, each given by its offset and length, through the
// library's routines. For each series: its span runs from its first to its
// last number (NaN outside it); a NaN inside the span stops the whole batch
// before anything is written, unless NaNs are to be carried on as the library
// does. With fill, every entry the library does not write is set to NaN, and
// so are the first maskRows of each span.
//
// Without the library's functions (both NULL) the package's own copy of the
// routines runs, many series per vector (Lanes.h): the same bits as one
// series after another.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "BatchApi.h"
#include "Lanes.h"
#include "OwnFloatingPointModes.h"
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

// Blocks without a branch per sample (the compiler vectorises them); the
// block that holds a NaN is searched again.
int64_t firstNanInside(const float *series, Span span) {
    constexpr int64_t block = 256;
    for (int64_t begin = span.start; begin < span.stop; begin += block) {
        int64_t end = span.stop - begin < block ? span.stop : begin + block;
        bool any = false;
        for (int64_t position = begin; position < end; ++position) {
            any |= isNan(series[position]);
        }
        if (any) {
            for (int64_t position = begin; position < end; ++position) {
                if (isNan(series[position])) {
                    return position;
                }
            }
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

// Every span of the batch through the lanes, for the routines asked for.
void runInLanes(int32_t period, int32_t highPassPeriod, const float *input, const int64_t *offsets,
                const int64_t *lengths, int64_t count, float *filterResult, float *oscillatorResult) {
    std::vector<tavrel::LaneSeries> smoothed, swings;
    smoothed.reserve(filterResult == nullptr ? 0 : static_cast<std::size_t>(count));
    swings.reserve(oscillatorResult == nullptr ? 0 : static_cast<std::size_t>(count));
    for (int64_t series = 0; series < count; ++series) {
        const float *samples = input + offsets[series];
        Span span = spanOf(samples, lengths[series]);
        int32_t spanLength = static_cast<int32_t>(span.stop - span.start);
        int64_t first = offsets[series] + span.start;
        if (filterResult != nullptr) {
            smoothed.push_back({input + first, filterResult + first, spanLength, period, 0});
        }
        if (oscillatorResult != nullptr) {
            swings.push_back({input + first, oscillatorResult + first, spanLength, period, highPassPeriod});
        }
    }
    const tavrel::OwnFloatingPointModes modes;
    constexpr std::size_t most = 1 << 30;
    for (std::size_t first = 0; first < smoothed.size(); first += most) {
        std::size_t part = smoothed.size() - first < most ? smoothed.size() - first : most;
        tavrel::SmoothedMedianFilterLanes(smoothed.data() + first, static_cast<int32_t>(part));
    }
    for (std::size_t first = 0; first < swings.size(); first += most) {
        std::size_t part = swings.size() - first < most ? swings.size() - first : most;
        tavrel::MedianHighPassOscillatorLanes(swings.data() + first, static_cast<int32_t>(part));
    }
}

}  // namespace

extern "C" {

// Returns -1, or the number of the first series with a NaN inside its span
// (its position within that series in *nanPosition); then, without fill,
// nothing has been written.
// filterResult or oscillatorResult may be NULL: that routine is not run.
TAVREL_BATCH_API int64_t TavrelBatchSeries(TavrelFilterFunction filter, TavrelOscillatorFunction oscillator,
                                           int32_t period, int32_t highPassPeriod, const float *input,
                                           const int64_t *offsets, const int64_t *lengths, int64_t count,
                                           int32_t carryNan, int32_t fill, int64_t maskRows, float *filterResult,
                                           float *oscillatorResult, int64_t *nanPosition) {
    // Into the caller's own buffers nothing is written unless every series
    // passes, so they are all checked first. Fresh results may be left half
    // written, and a NaN inside a span makes the last value NaN (a window
    // holding it has a NaN median, and both recursions carry it on): only a
    // series that ends in NaN (infinities can do that too) or is too short to
    // be computed is searched.
    bool checkFirst = !carryNan && !fill;
    if (checkFirst) {
        for (int64_t series = 0; series < count; ++series) {
            const float *samples = input + offsets[series];
            int64_t position = firstNanInside(samples, spanOf(samples, lengths[series]));
            if (position >= 0) {
                *nanPosition = position;
                return series;
            }
        }
    }
    bool inLanes = filter == nullptr && oscillator == nullptr;
    if (inLanes) {
        runInLanes(period, highPassPeriod, input, offsets, lengths, count, filterResult, oscillatorResult);
    }
    for (int64_t series = 0; series < count; ++series) {
        const float *samples = input + offsets[series];
        int64_t length = lengths[series];
        Span span = spanOf(samples, length);
        int32_t spanLength = static_cast<int32_t>(span.stop - span.start);
        float *smoothed = filterResult == nullptr ? nullptr : filterResult + offsets[series];
        float *swings = oscillatorResult == nullptr ? nullptr : oscillatorResult + offsets[series];
        if (smoothed != nullptr && !inLanes) {
            filter(samples + span.start, period, spanLength, smoothed + span.start);
        }
        if (swings != nullptr && !inLanes) {
            oscillator(samples + span.start, period, highPassPeriod, spanLength, swings + span.start);
        }
        if (!carryNan && !checkFirst) {
            const float *last = smoothed != nullptr ? smoothed : swings;
            if (spanLength <= TAVREL_FIRST_WRITTEN || isNan(last[span.stop - 1])) {
                int64_t position = firstNanInside(samples, span);
                if (position >= 0) {
                    *nanPosition = position;
                    return series;
                }
            }
        }
        if (fill) {
            for (float *result : {smoothed, swings}) {
                if (result != nullptr) {
                    fillOutside(result, length, span, maskRows);
                }
            }
        }
    }
    return -1;
}

// One series of length samples: returns -1, or the position of a NaN inside
// its span (as TavrelBatchSeries; fewer arguments for a Python call to pass).
TAVREL_BATCH_API int64_t TavrelBatchOne(TavrelFilterFunction filter, TavrelOscillatorFunction oscillator,
                                        int32_t period, int32_t highPassPeriod, const float *input, int64_t length,
                                        int32_t carryNan, int32_t fill, float *filterResult, float *oscillatorResult) {
    const int64_t offset = 0;
    int64_t nanPosition = -1;
    TavrelBatchSeries(filter, oscillator, period, highPassPeriod, input, &offset, &length, 1, carryNan, fill,
                      TAVREL_FIRST_WRITTEN, filterResult, oscillatorResult, &nanPosition);
    return nanPosition;
}

}  // extern "C"

namespace {

constexpr int64_t kColumnBlock = 128;  // COLUMN_BLOCK in _batch.py
constexpr int64_t kTileRows = 16;      // a cache line of each series at a time

// Between a block of columns (rows stride singles apart) and series one
// after another (rows singles each), a tile of rows at a time: each tile's
// lines of the matrix and of the series stay in the cache while they are
// read across. Copies only, so vectors of four change no bits.
void copyTile(const float *from, int64_t fromStep, float *to, int64_t toStep, int64_t rows, int64_t width) {
    int64_t row = 0;
#if defined(__SSE2__)
    for (; row + 4 <= rows; row += 4) {
        int64_t column = 0;
        for (; column + 4 <= width; column += 4) {
            const float *in = from + row * fromStep + column;
            __m128 a = _mm_loadu_ps(in), b = _mm_loadu_ps(in + fromStep);
            __m128 c = _mm_loadu_ps(in + 2 * fromStep), d = _mm_loadu_ps(in + 3 * fromStep);
            _MM_TRANSPOSE4_PS(a, b, c, d);
            float *out = to + column * toStep + row;
            _mm_storeu_ps(out, a);
            _mm_storeu_ps(out + toStep, b);
            _mm_storeu_ps(out + 2 * toStep, c);
            _mm_storeu_ps(out + 3 * toStep, d);
        }
        for (; column < width; ++column) {
            for (int64_t k = row; k < row + 4; ++k) {
                to[column * toStep + k] = from[k * fromStep + column];
            }
        }
    }
#endif
    for (; row < rows; ++row) {
        for (int64_t column = 0; column < width; ++column) {
            to[column * toStep + row] = from[row * fromStep + column];
        }
    }
}

// Calls copy(top, height) for tiles of kTileRows rows of the matrix (rows
// stride singles apart, width of each read or written) from the top down.
// Rows far apart defeat the hardware's prefetch: the lines of the tile after
// the next are asked for first (read by a gather, written by a scatter).
template <typename Copy>
void inTiles(const float *matrix, int64_t stride, int64_t rows, int64_t width, Copy copy) {
    for (int64_t top = 0; top < rows; top += kTileRows) {
        int64_t height = rows - top < kTileRows ? rows - top : kTileRows;
#if defined(__SSE2__)
        int64_t ahead = top + 2 * kTileRows;
        for (int64_t row = ahead; row < ahead + kTileRows && row < rows; ++row) {
            for (int64_t column = 0; column < width; column += 16) {
                _mm_prefetch(reinterpret_cast<const char *>(matrix + row * stride + column), _MM_HINT_T0);
            }
        }
#endif
        copy(top, height);
    }
}

// The matrix's block of width columns into width series of rows samples.
void gather(const float *matrix, int64_t rows, int64_t stride, int64_t width, float *series) {
    inTiles(matrix, stride, rows, width, [&](int64_t top, int64_t height) {
        copyTile(matrix + top * stride, stride, series + top, rows, height, width);
    });
}

// And back: the series as a width x rows matrix, its columns the matrix's rows.
void scatter(const float *series, int64_t rows, int64_t stride, int64_t width, float *matrix) {
    inTiles(matrix, stride, rows, width, [&](int64_t top, int64_t height) {
        copyTile(series + top, rows, matrix + top * stride, stride, width, height);
    });
}

// A column of the matrix (rows stride singles apart) as spanOf and
// firstNanInside see a series.
Span columnSpan(const float *column, int64_t rows, int64_t stride) {
    int64_t start = 0;
    while (start < rows && isNan(column[start * stride])) {
        ++start;
    }
    int64_t stop = rows;
    while (stop > start && isNan(column[(stop - 1) * stride])) {
        --stop;
    }
    return {start, stop};
}

int64_t firstNanInColumn(const float *column, int64_t stride, Span span) {
    for (int64_t row = span.start; row < span.stop; ++row) {
        if (isNan(column[row * stride])) {
            return row;
        }
    }
    return -1;
}

bool apart(const float *a, const float *b, int64_t extent) {
    if (a == nullptr || b == nullptr) {
        return true;
    }
    const auto begin = reinterpret_cast<uintptr_t>(a), other = reinterpret_cast<uintptr_t>(b);
    const auto bytes = static_cast<uintptr_t>(extent) * sizeof(float);
    return begin + bytes <= other || other + bytes <= begin;
}

constexpr int64_t kSpansDiffer = -2;

// A block of width columns computed where it lies, as TavrelBatchColumns
// computes it: when every column spans the same rows and no result overlaps
// the input, the lanes take adjacent columns straight from the matrix (a
// row of them is a vector) and write the results in place. Returns
// kSpansDiffer, having written nothing, when the block must be gathered.
int64_t columnsWhereTheyLie(int32_t period, int32_t highPassPeriod, const float *input, int64_t rows, int64_t width,
                            int64_t stride, int32_t carryNan, int64_t maskRows, float *filterResult,
                            float *oscillatorResult, int64_t *nanPosition) {
    const int64_t extent = (rows - 1) * stride + width;
    if (rows <= 0 || rows > std::numeric_limits<int32_t>::max() || !apart(input, filterResult, extent) ||
        !apart(input, oscillatorResult, extent)) {
        return kSpansDiffer;
    }
    const Span span = columnSpan(input, rows, stride);
    for (int64_t column = 1; column < width; ++column) {
        const Span other = columnSpan(input + column, rows, stride);
        if (other.start != span.start || other.stop != span.stop) {
            return kSpansDiffer;
        }
    }
    const int32_t spanLength = static_cast<int32_t>(span.stop - span.start);
    {
        const tavrel::OwnFloatingPointModes modes;
        const int64_t skip = span.start * stride;
        const tavrel::LanePanel panel{input + skip, nullptr,       stride, spanLength, static_cast<int32_t>(width),
                                      period,       highPassPeriod};
        if (filterResult != nullptr) {
            tavrel::LanePanel smoothed = panel;
            smoothed.result = filterResult + skip;
            tavrel::SmoothedMedianFilterColumns(smoothed);
        }
        if (oscillatorResult != nullptr) {
            tavrel::LanePanel swings = panel;
            swings.result = oscillatorResult + skip;
            tavrel::MedianHighPassOscillatorColumns(swings);
        }
    }
    if (!carryNan) {
        // As TavrelBatchSeries: only a column whose last value is NaN (or
        // too short to be computed) is searched.
        const float *last = filterResult != nullptr ? filterResult : oscillatorResult;
        for (int64_t column = 0; column < width; ++column) {
            if (spanLength <= TAVREL_FIRST_WRITTEN || isNan(last[(span.stop - 1) * stride + column])) {
                int64_t position = firstNanInColumn(input + column, stride, span);
                if (position >= 0) {
                    *nanPosition = position;
                    return column;
                }
            }
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int64_t maskedUpTo = span.start + maskRows < span.stop ? span.start + maskRows : span.stop;
    for (float *result : {filterResult, oscillatorResult}) {
        if (result == nullptr) {
            continue;
        }
        for (int64_t row = 0; row < rows; ++row) {
            if (row < maskedUpTo || row >= span.stop) {
                for (int64_t column = 0; column < width; ++column) {
                    result[row * stride + column] = nan;
                }
            }
        }
    }
    return -1;
}

}  // namespace

extern "C" {

// The columns of a rows x columns matrix as the series (each sample a row, as
// a table of dates by symbols lies in memory; rows stride singles apart, so
// that a part of the columns can be given), computed as TavrelBatchSeries
// computes them, with fill, into results of the same layout, a block of 128
// columns at a time. With the package's own routines a block whose columns
// all span the same rows is computed where it lies; any other block is
// gathered into scratch, computed and scattered back. scratch holds
// 3 * 128 * rows singles. Returns -1, or the first column with a NaN inside
// its span (its row in *nanPosition).
TAVREL_BATCH_API int64_t TavrelBatchColumns(TavrelFilterFunction filter, TavrelOscillatorFunction oscillator,
                                            int32_t period, int32_t highPassPeriod, const float *input, int64_t rows,
                                            int64_t columns, int64_t stride, int32_t carryNan, int64_t maskRows,
                                            float *filterResult, float *oscillatorResult, float *scratch,
                                            int64_t *nanPosition) {
    constexpr int64_t block = kColumnBlock;
    int64_t offsets[block];
    int64_t lengths[block];
    for (int64_t series = 0; series < block; ++series) {
        offsets[series] = series * rows;
        lengths[series] = rows;
    }
    float *samples = scratch;
    float *smoothed = filterResult == nullptr ? nullptr : scratch + block * rows;
    float *swings = oscillatorResult == nullptr ? nullptr : scratch + 2 * block * rows;
    const bool inLanes = filter == nullptr && oscillator == nullptr;
    for (int64_t first = 0; first < columns; first += block) {
        int64_t width = columns - first < block ? columns - first : block;
        if (inLanes) {
            int64_t bad =
                columnsWhereTheyLie(period, highPassPeriod, input + first, rows, width, stride, carryNan, maskRows,
                                    filterResult == nullptr ? nullptr : filterResult + first,
                                    oscillatorResult == nullptr ? nullptr : oscillatorResult + first, nanPosition);
            if (bad >= 0) {
                return first + bad;
            }
            if (bad != kSpansDiffer) {
                continue;
            }
        }
        gather(input + first, rows, stride, width, samples);
        int64_t bad = TavrelBatchSeries(filter, oscillator, period, highPassPeriod, samples, offsets, lengths, width,
                                        carryNan, 1, maskRows, smoothed, swings, nanPosition);
        if (bad >= 0) {
            return first + bad;
        }
        if (filterResult != nullptr) {
            scatter(smoothed, rows, stride, width, filterResult + first);
        }
        if (oscillatorResult != nullptr) {
            scatter(swings, rows, stride, width, oscillatorResult + first);
        }
    }
    return -1;
}

}  // extern "C"
