// The C library's conversions, which builds without floating-point charconv
// use, give the very bytes and values std::to_chars and std::from_chars give.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FloatText.h"

namespace {

// Copying the bytes is the defined way to view an integer as a float, where a pointer cast would
// break the aliasing rules. FromBits(0x3F800000) gives 1.0f.
float FromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Both library versions of the function fit the put parameter, so they run through the same code.
// The string is the range from buffer to the end pointer that put returns, so no terminating zero
// is needed.
std::string Shortest(float value, char *(*put)(float, char *)) {
    char buffer[48];
    return std::string(buffer, put(value, buffer));
}

std::vector<float> Floats() {
    std::vector<float> values = {0.0f,        -0.0f,       FLT_MAX,      -FLT_MAX, FLT_MIN, FLT_TRUE_MIN,  1e-45f,
                                 16777216.0f, 16777217.0f, 123456789.0f, 1e16f,    1e7f,    1e-4f,         1e-3f,
                                 1e4f,        1e5f,        0.1f,         0.3f,     1.5e-7f, 3.4028235e38f, 2.7116263f,
                                 99.5f,       1234567.9f,  9.999999e-5f, 1e38f};
    // From the subnormals at 1e-45 up to 1e38, the last power of ten a finite float can hold.
    for (int e = -45; e <= 38; ++e) values.push_back(std::pow(10.0f, static_cast<float>(e)));
    // From the smallest subnormal, 2^-149, to the largest finite power of two. At a normal power
    // of two the gap to the next float below is half the gap above, which makes the shortest
    // digits harder to pick.
    for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
    // 0x7F800000 is the pattern of infinity, so the sweep stays finite. It takes about 53,000
    // patterns across all exponents, and the test adds the negatives.
    for (uint64_t bits = 0; bits < 0x7F800000u; bits += 40009) values.push_back(FromBits(static_cast<uint32_t>(bits)));
    return values;
}

TEST(FloatText, ShortestTextIsTheSameThroughTheCLibrary) {
    for (float value : Floats()) {
        for (float signed_ : {value, -value}) {
            const std::string expected = Shortest(signed_, pricefile::PutShortestFloat);
            ASSERT_EQ(Shortest(signed_, pricefile::clibrary::PutShortestFloat), expected) << expected;
            float back = 0, backC = 0;
            ASSERT_EQ(pricefile::ParseFloat(expected.data(), expected.data() + expected.size(), back),
                      pricefile::FloatParse::Ok);
            ASSERT_EQ(pricefile::clibrary::ParseFloat(expected.data(), expected.data() + expected.size(), backC),
                      pricefile::FloatParse::Ok);
            // Compared as bytes, because == would accept 0.0 for -0.0.
            ASSERT_EQ(std::memcmp(&back, &signed_, sizeof back), 0) << expected;
            ASSERT_EQ(std::memcmp(&backC, &signed_, sizeof back), 0) << expected;
        }
    }
}

TEST(FloatText, ParsingRoundsAndRefusesAlikeThroughTheCLibrary) {
    const char *const cases[] = {"1e-50", "-1e-50", "7e-46", "7.1e-46", "7.006492321624085e-46", "1e-45",
                                 "3.4028235e38", "3.4028236e38", "3.5e38", "1e39", "1e-400", "1e400", "0", "-0",
                                 "0.0000000000000000000000000000000000000000000000000001", "16777217", "0.1",
                                 "123456789012345678901234567890", "2.5e-1", "1.00000005960464477539062",
                                 // a double that is a midpoint between two floats, above the exact value
                                 "0.0145999682135880"};
    for (const char *text : cases) {
        // Both start from the same 7 and are compared whatever the result, so on a refusal too the
        // two versions must leave the same bytes behind.
        float value = 7, valueC = 7;
        const auto result = pricefile::ParseFloat(text, text + std::strlen(text), value);
        EXPECT_EQ(pricefile::clibrary::ParseFloat(text, text + std::strlen(text), valueC), result) << text;
        EXPECT_EQ(std::memcmp(&value, &valueC, sizeof value), 0) << text;
        // The range differs here: 1e39 fits a double but no float.
        double wide = 7, wideC = 7;
        const auto wideResult = pricefile::ParseDouble(text, text + std::strlen(text), wide);
        EXPECT_EQ(pricefile::clibrary::ParseDouble(text, text + std::strlen(text), wideC), wideResult) << text;
        EXPECT_EQ(std::memcmp(&wide, &wideC, sizeof wide), 0) << text;
    }
}

TEST(FloatText, FixedPointIsTheSameThroughTheCLibrary) {
    // 0.125 and 0.375 to two decimals, and 2.5 to none, are exact ties; 1.05 to one decimal is
    // not, since its double lies slightly above.
    const double values[] = {0.0,    -0.0, 0.125,     0.375, 2.5, 1.05, 630.0, 1e15, 1.7976931348623157e308,
                             -42.25, 1e-7, 1234.5678, 5e-324};
    for (double value : values)
        for (int decimals : {0, 1, 2, 3, 8}) {
            // The longest text is that of the largest double: 309 digits, a point and 8 decimals,
            // 318 characters.
            char a[400], b[400];
            const std::string viaStd(a, pricefile::PutFixedPoint(value, decimals, a, sizeof a));
            const std::string viaC(b, pricefile::clibrary::PutFixedPoint(value, decimals, b, sizeof b));
            EXPECT_EQ(viaC, viaStd) << value << " to " << decimals;
        }
}

}  // namespace
