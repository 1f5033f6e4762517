// Differential fuzzer: arbitrary bytes become two periods, an offset between
// the two series and a series of arbitrary floats (NaN, infinities, signed
// zeros, denormals); both routines must write exactly what the slow model
// writes, bit for bit (any NaN for a NaN), with the sanitizers watching.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ReferenceModel.h"
#include "TavrelFilter.h"

namespace {

struct Reader {
    const uint8_t *data;
    size_t size;
    template <class T>
    T Take() {
        T value{};
        const size_t n = size < sizeof value ? size : sizeof value;
        if (n > 0) std::memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }
};

bool SameResult(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y || (a != a && b != b);
}

// One buffer holds both series; the result starts `offset` entries after the
// input (negative: before), so that overlapping series are exercised too.
void Compare(const std::vector<float> &series, int32_t period, int32_t highPass, int offset, bool oscillator) {
    const int32_t n = static_cast<int32_t>(series.size());
    const size_t margin = 64;
    std::vector<float> ours(series.size() + 2 * margin, -1.0f);
    std::copy(series.begin(), series.end(), ours.begin() + margin);
    std::vector<float> theirs = ours;
    float *in = ours.data() + margin, *out = in + offset;
    float *modelIn = theirs.data() + margin, *modelOut = modelIn + offset;
    if (oscillator) {
        TavrelOscillator(in, period, highPass, n, out);
        model::Oscillator(modelIn, period, highPass, n, modelOut);
    } else {
        TavrelFilter(in, period, n, out);
        model::Filter(modelIn, period, n, modelOut);
    }
    for (size_t i = 0; i < ours.size(); ++i)
        if (!SameResult(ours[i], theirs[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Reader reader{data, size};
    const auto period = reader.Take<int32_t>();
    const auto highPass = reader.Take<int32_t>();
    const auto offsetByte = reader.Take<int8_t>();
    const int offset = offsetByte % 48;  // |offset| < margin
    std::vector<float> series(reader.size / sizeof(float));
    if (series.size() > 4096) series.resize(4096);
    for (size_t i = 0; i < series.size(); ++i) std::memcpy(&series[i], reader.data + 4 * i, 4);
    Compare(series, period, highPass, offset, false);
    Compare(series, period, highPass, offset, true);
    return 0;
}
