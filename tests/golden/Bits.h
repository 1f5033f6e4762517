// The bits of a value, as results are compared: NaN payloads and signed zeros
// told apart, which == would not.
#ifndef TAVREL_GOLDEN_BITS_H
#define TAVREL_GOLDEN_BITS_H

#include <cstdint>
#include <cstring>

namespace golden {

inline uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace golden

#endif
