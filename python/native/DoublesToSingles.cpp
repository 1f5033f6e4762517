// Doubles rounded to singles, to nearest whatever the caller's modes, in a
// call that holds no Python lock (numpy's cast holds it, so threads that
// pass float64 would take turns).
#include <cstdint>

#include "BatchApi.h"
#include "OwnFloatingPointModes.h"

extern "C" {

// Returns -1, or the first position whose finite double is too large for a
// single (the result holds infinity there).
TAVREL_BATCH_API int64_t TavrelBatchDoublesToSingles(const double *input, int64_t count, float *result) {
    const tavrel::OwnFloatingPointModes modes;
    constexpr double largest = 3.4028234663852886e38;
    bool overflowed = false;
    for (int64_t position = 0; position < count; ++position) {
        double value = input[position];
        result[position] = static_cast<float>(value);
        // Past the largest single by more than half its last step rounds to infinity.
        overflowed |= (value > largest || value < -largest) && value - value == 0.0;
    }
    if (overflowed) {
        for (int64_t position = 0; position < count; ++position) {
            double value = input[position];
            float single = result[position];
            if (single - single != 0.0f && value - value == 0.0) {
                return position;
            }
        }
    }
    return -1;
}

}  // extern "C"
