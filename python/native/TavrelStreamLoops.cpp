// The loops of tavrel.Stream and tavrel.StreamPanel: many pushes in one call
// (one release of the GIL), each through the library's TavrelStreamPush,
// which the package hands over as a pointer. The npm package's WebAssembly
// module, which has the library linked in, has both loops too. A NaN price is pushed as the
// library takes it, or (skipNaN) leaves its stream as it was and gives NaN.
// Entries a push does not write are NaN.
#include <cstdint>
#include <limits>

#include "TavrelStream.h"

#if defined(_WIN32)
#  define TAVREL_BATCH_API __declspec(dllexport)
#else
#  define TAVREL_BATCH_API __attribute__((visibility("default")))
#endif

namespace {

void PushOne(TavrelStreamPushFunction push, TavrelStream *stream, float price, int32_t skipNaN, float *filter,
             float *oscillator) {
    if (skipNaN != 0 && price != price) {
        *filter = *oscillator = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    if (push(stream, price, filter, oscillator) == 0)
        *filter = *oscillator = std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

extern "C" {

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
TAVREL_BATCH_API void TavrelStreamManyLinked(TavrelStream *stream, const float *prices, int32_t count,
                                             int32_t skipNaN, float *filters, float *oscillators) {
    TavrelStreamMany(TavrelStreamPush, stream, prices, count, skipNaN, filters, oscillators);
}

TAVREL_BATCH_API void TavrelStreamPanelLinked(TavrelStream *streams, const float *prices, int32_t count,
                                              int32_t skipNaN, float *filters, float *oscillators) {
    TavrelStreamPanel(TavrelStreamPush, streams, prices, count, skipNaN, filters, oscillators);
}
#endif

}  // extern "C"
