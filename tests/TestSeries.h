// Series generators and a bitwise comparison shared by the tests.
#ifndef TAVREL_TEST_SERIES_H
#define TAVREL_TEST_SERIES_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "golden/Bits.h"

namespace testing_series {

using golden::Bits;

inline float FromBits(uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// Results are bit-exact, except that the sign and payload of a NaN are free.
inline bool SameResult(float a, float b) { return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b)); }

// Index of the first entry where two series differ, or -1.
inline long FirstDifference(const std::vector<float> &a, const std::vector<float> &b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameResult(a[i], b[i])) return static_cast<long>(i);
    return -1;
}

struct NamedSeries {
    std::string name;
    std::vector<float> values;
};

inline std::vector<float> RandomWalk(size_t n, uint32_t seed, float start = 100.0f) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    std::vector<float> v(n);
    double price = start;
    for (auto &x : v) {
        price += step(rng);
        x = static_cast<float>(price);
    }
    return v;
}

// Small integers with many ties, and zeros of both signs.
inline std::vector<float> SmallIntegerTies(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(-2, 2);
    std::vector<float> v(n);
    for (auto &x : v) {
        int k = pick(rng);
        x = k == 0 ? ((rng() & 1u) ? -0.0f : 0.0f) : static_cast<float>(k);
    }
    return v;
}

// Nothing but zeros of both signs: the sign of every result then depends on
// which zero each median keeps.
inline std::vector<float> SignedZeros(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<float> v(n);
    for (auto &x : v) x = (rng() & 1u) ? -0.0f : 0.0f;
    return v;
}

// Numbers that lie outside the open range (-3.4e38, 3.4e38), and NaN, mixed
// into an ordinary series.
inline std::vector<float> WithOutsiders(size_t n, uint32_t seed, bool withNaN) {
    const float inf = std::numeric_limits<float>::infinity();
    const float outsiders[] = {inf,
                               -inf,
                               3.4e38f,
                               -3.4e38f,
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               0.0f,
                               -0.0f,
                               std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 rng(seed);
    std::vector<float> v = RandomWalk(n, seed);
    const size_t choices = withNaN ? 9 : 8;
    for (auto &x : v)
        if (rng() % 4 == 0) x = outsiders[rng() % choices];
    return v;
}

// Arbitrary bit patterns: denormals, NaNs, infinities, huge and tiny values.
inline std::vector<float> RandomBits(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<float> v(n);
    for (auto &x : v) x = FromBits(static_cast<uint32_t>(rng()));
    return v;
}

inline std::vector<NamedSeries> GeneratedSeries() {
    std::vector<NamedSeries> all;
    for (size_t n : {0u, 1u, 4u, 5u, 6u, 7u, 11u, 12u, 13u, 19u, 20u, 21u, 64u, 1000u, 20000u}) {
        const auto seed = static_cast<uint32_t>(n * 7919u + 1u);
        const std::string len = std::to_string(n);
        all.push_back({"random walk " + len, RandomWalk(n, seed)});
        all.push_back({"small walk " + len, RandomWalk(n, seed + 1, 0.001f)});
        all.push_back({"constant " + len, std::vector<float>(n, 100.0f)});
        all.push_back({"ties " + len, SmallIntegerTies(n, seed)});
        all.push_back({"signed zeros " + len, SignedZeros(n, seed)});
        all.push_back({"outsiders " + len, WithOutsiders(n, seed, false)});
        all.push_back({"outsiders and NaN " + len, WithOutsiders(n, seed, true)});
        all.push_back({"random bits " + len, RandomBits(n, seed)});
        std::vector<float> ramp(n);
        for (size_t i = 0; i < n; ++i) ramp[i] = static_cast<float>(i + 1);
        all.push_back({"ramp " + len, ramp});
    }
    return all;
}

inline std::vector<int32_t> Periods() {
    return {1, 2, 3, 4, 5, 10, 12, 20, 48, 0, -1, -2, -4, -10, 1000, 100000, 2147483647, -2147483647 - 1};
}

// The DAX closes of the bundled sample series, a real price history.
inline std::vector<float> DaxCloses() {
    std::ifstream file(TAVREL_SAMPLE_CSV);
    std::string line;
    std::getline(file, line);  // header: day,DAX,SMI,CAC,FTSE
    std::vector<float> closes;
    while (std::getline(file, line)) {
        std::istringstream row(line);
        std::string day, dax;
        std::getline(row, day, ',');
        std::getline(row, dax, ',');
        closes.push_back(std::stof(dax));
    }
    return closes;
}

}  // namespace testing_series

#endif
