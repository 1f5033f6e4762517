// The loops of tavrel.Stream and tavrel.StreamPanel: many pushes in one call
// (one release of the GIL), each through the library's TavrelStreamPush,
// which the package hands over as a pointer. The npm package's WebAssembly
// module, which has the library linked in, has both loops too. A NaN price is pushed as the
// library takes it, or (skipNaN) leaves its stream as it was and gives NaN.
// Entries a push does not write are NaN.
//
// A panel's series live in lanes (filters/StreamLanes.h): the library's own
// stream code, compiled in here, many series a step, its state a structure
// of arrays. TavrelStreamLanesSave and Load move it to and from one
// TavrelStream per series, which is what a pickle holds.
#include <cstdint>
#include <limits>
#include <new>

#include "../../exports/OwnFloatingPointModes.h"
#include "../../filters/StreamLanes.h"
#include "TavrelStream.h"

#if defined(_WIN32)
#define TAVREL_BATCH_API __declspec(dllexport)
#else
#define TAVREL_BATCH_API __attribute__((visibility("default")))
#endif

namespace {

void PushOne(TavrelStreamPushFunction push, TavrelStream *stream, float price, int32_t skipNaN, float *filter,
             float *oscillator) {
    if (skipNaN != 0 && price != price) {
        *filter = *oscillator = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    if (push(stream, price, filter, oscillator) == 0) *filter = *oscillator = std::numeric_limits<float>::quiet_NaN();
}

tavrel::StreamLanes Lanes(float *windows, double *doubles, int32_t *earlier, int64_t count) {
    return {{windows, windows + count, windows + 2 * count, windows + 3 * count},
            doubles,
            doubles + count,
            doubles + 2 * count,
            doubles + 3 * count,
            earlier};
}

const tavrel::SeriesStream &Start(const TavrelStream *start) {
    return *std::launder(reinterpret_cast<const tavrel::SeriesStream *>(start));
}

// Out of the compiler's sight, so that none of its arithmetic moves across
// the guard's register writes (see exports/OwnFloatingPointModes.h).
#if defined(__clang__)
__attribute__((noinline))
#else
__attribute__((noipa))
#endif
void PushLanesOutOfLine(const tavrel::SeriesStream &start, const tavrel::StreamLanes &lanes, int64_t count,
                        const float *prices, bool skipNaN, float *filters, float *oscillators) {
    tavrel::PushLanes(start, lanes, 0, count, prices, skipNaN, filters, oscillators);
}

}  // namespace

extern "C" {

// prices[k] into series k of count, whose state is windows (4 x count
// floats), doubles (4 x count) and earlier (count); start is a stream with
// the panel's periods and no prices, for the coefficients. A NaN price is
// pushed (nanPolicy 0), skipped (1), or (2) refused: then nothing is pushed
// and the first NaN's index returned. Otherwise returns -1.
TAVREL_BATCH_API int64_t TavrelStreamLanesPush(const TavrelStream *start, float *windows, double *doubles,
                                               int32_t *earlier, const float *prices, int64_t count, int32_t nanPolicy,
                                               float *filters, float *oscillators) {
    if (nanPolicy == 2)
        for (int64_t k = 0; k < count; ++k)
            if (prices[k] != prices[k]) return k;
    const bool skipNaN = nanPolicy == 1;
    const tavrel::StreamLanes lanes = Lanes(windows, doubles, earlier, count);
    if (__builtin_expect(!tavrel::OwnFloatingPointModes::InEffect(), 0)) {
        const tavrel::OwnFloatingPointModes modes;
        PushLanesOutOfLine(Start(start), lanes, count, prices, skipNaN, filters, oscillators);
        return -1;
    }
    tavrel::PushLanes(Start(start), lanes, 0, count, prices, skipNaN, filters, oscillators);
    return -1;
}

// streams[k] = series k, as a TavrelStream that continues as it does.
TAVREL_BATCH_API void TavrelStreamLanesSave(const TavrelStream *start, float *windows, double *doubles,
                                            int32_t *earlier, int64_t count, TavrelStream *streams) {
    const tavrel::StreamLanes lanes = Lanes(windows, doubles, earlier, count);
    for (int64_t k = 0; k < count; ++k) {
        streams[k] = TavrelStream{};
        new (streams + k) tavrel::SeriesStream(tavrel::StreamOfLane(Start(start), lanes, k));
    }
}

// Series k = streams[k].
TAVREL_BATCH_API void TavrelStreamLanesLoad(const TavrelStream *start, float *windows, double *doubles,
                                            int32_t *earlier, int64_t count, const TavrelStream *streams) {
    (void)start;
    const tavrel::StreamLanes lanes = Lanes(windows, doubles, earlier, count);
    for (int64_t k = 0; k < count; ++k)
        tavrel::SetLane(*std::launder(reinterpret_cast<const tavrel::SeriesStream *>(streams + k)), lanes, k);
}

// prices[0 .. count) into one stream, oldest first.
TAVREL_BATCH_API void TavrelStreamMany(TavrelStreamPushFunction push, TavrelStream *stream, const float *prices,
                                       int64_t count, int32_t skipNaN, float *filters, float *oscillators) {
    for (int64_t i = 0; i < count; ++i) PushOne(push, stream, prices[i], skipNaN, filters + i, oscillators + i);
}

// prices[k] into streams[k], for k in [0, count): one bar of every series.
TAVREL_BATCH_API void TavrelStreamPanel(TavrelStreamPushFunction push, TavrelStream *streams, const float *prices,
                                        int64_t count, int32_t skipNaN, float *filters, float *oscillators) {
    for (int64_t k = 0; k < count; ++k) PushOne(push, streams + k, prices[k], skipNaN, filters + k, oscillators + k);
}

#if defined(__EMSCRIPTEN__)
// With a 32-bit count: JavaScript passes a 64-bit one only as a BigInt.
TAVREL_BATCH_API void TavrelStreamManyLinked(TavrelStream *stream, const float *prices, int32_t count, int32_t skipNaN,
                                             float *filters, float *oscillators) {
    TavrelStreamMany(TavrelStreamPush, stream, prices, count, skipNaN, filters, oscillators);
}

TAVREL_BATCH_API int32_t TavrelStreamLanesPushLinked(const TavrelStream *start, float *windows, double *doubles,
                                                     int32_t *earlier, const float *prices, int32_t count,
                                                     int32_t nanPolicy, float *filters, float *oscillators) {
    return static_cast<int32_t>(
        TavrelStreamLanesPush(start, windows, doubles, earlier, prices, count, nanPolicy, filters, oscillators));
}

TAVREL_BATCH_API void TavrelStreamLanesSaveLinked(const TavrelStream *start, float *windows, double *doubles,
                                                  int32_t *earlier, int32_t count, TavrelStream *streams) {
    TavrelStreamLanesSave(start, windows, doubles, earlier, count, streams);
}

TAVREL_BATCH_API void TavrelStreamLanesLoadLinked(const TavrelStream *start, float *windows, double *doubles,
                                                  int32_t *earlier, int32_t count, const TavrelStream *streams) {
    TavrelStreamLanesLoad(start, windows, doubles, earlier, count, streams);
}

TAVREL_BATCH_API void TavrelStreamPanelLinked(TavrelStream *streams, const float *prices, int32_t count,
                                              int32_t skipNaN, float *filters, float *oscillators) {
    TavrelStreamPanel(TavrelStreamPush, streams, prices, count, skipNaN, filters, oscillators);
}
#endif

}  // extern "C"
