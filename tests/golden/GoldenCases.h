// The generator of the golden cases: print_golden_digests writes cases.txt
// from it, and the native suite checks that the file holds exactly these
// cases and series. The series come from integer arithmetic only, so the
// same inputs arise on every platform.
#ifndef TAVREL_GOLDEN_CASES_H
#define TAVREL_GOLDEN_CASES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GoldenFile.h"

namespace golden {

// Builds the test inputs and pairs each one with every listed period setting. Cases walks kinds
// and lengths in a fixed order and hands Series a fresh seed for each pair; Series draws one
// number per entry from its own Xorshift. The order of the lists is therefore part of the data:
// inserting or moving a kind or length shifts the seeds, and so the values, of the series after
// it.
class Xorshift {
public:
    // A zero state would stay zero under shifts and xors, so seed 0 is replaced by 1.
    explicit Xorshift(uint32_t seed) : state_(seed ? seed : 1u) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

private:
    uint32_t state_;
};

inline float FromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline std::vector<float> Series(const std::string &kind, size_t length, uint32_t seed) {
    Xorshift random(seed);
    std::vector<float> series(length);
    double price = 1000.0;
    const uint32_t outsiders[] = {0x7F800000u, 0xFF800000u, 0x7F7FC99Eu, 0xFF7FC99Eu,
                                  0x7F7FFFFFu, 0xFF7FFFFFu, 0x80000000u, 0x7FC00001u};
    for (size_t i = 0; i < length; ++i) {
        const uint32_t r = random.Next();
        // The step runs from -10.00 to 10.00: r % 2001 = 0 gives -1000 / 100 = -10.00.
        price += static_cast<double>(static_cast<int32_t>(r % 2001u) - 1000) / 100.0;
        float value = static_cast<float>(price);
        if (kind == "constant") value = 100.0f;
        if (kind == "ramp") value = static_cast<float>(i + 1);
        // Remainder 2 stands for zero, and bit 3 of r, shifted up to bit 31, picks its sign: r = 7
        // gives +0, r = 12 gives -0.
        if (kind == "ties")
            value = (r % 5u == 2u) ? FromBits((r & 8u) << 28) : static_cast<float>(static_cast<int32_t>(r % 5u) - 2);
        // The index uses higher bits because r % 4 == 0 fixes the lowest two; r % 8 could only
        // reach entries 0 and 4.
        if (kind == "outsiders" && r % 4u == 0u) value = FromBits(outsiders[(r >> 8) % 8u]);
        if (kind == "bits") value = FromBits(r);
        series[i] = value;
    }
    return series;
}

inline std::vector<Case> Cases() {
    const char *kinds[] = {"walk", "constant", "ramp", "ties", "outsiders", "bits"};
    const size_t lengths[] = {5, 7, 1000};
    const int32_t filterPeriods[] = {1, 2, 3, 4, 10, 48, 0, -1, -4, -10, 100000};
    const int32_t oscillatorPeriods[][2] = {{10, 48}, {1, 48},   {2, 2},    {4, 4},   {10, 0},
                                            {0, 48},  {-10, 48}, {10, -48}, {20, 30}, {100000, 100000}};
    std::vector<Case> cases;
    uint32_t seed = 12345u;
    for (const char *kind : kinds)
        for (size_t length : lengths) {
            // Six kinds by three lengths take seeds 12345 to 12362, and all 21 cases of a series
            // share this input.
            const std::vector<float> input = Series(kind, length, seed++);
            const std::string series = std::string(kind) + "/" + std::to_string(length);
            for (int32_t p : filterPeriods)
                cases.push_back({CaseName(Routine::Filter, series, p, 0), series, Routine::Filter, p, 0, input, 0});
            for (const auto &p : oscillatorPeriods)
                cases.push_back({CaseName(Routine::Oscillator, series, p[0], p[1]), series, Routine::Oscillator, p[0],
                                 p[1], input, 0});
        }
    return cases;
}

}  // namespace golden

#endif
