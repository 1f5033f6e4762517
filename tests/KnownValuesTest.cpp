// Values worked out by hand from the formulas: they pin the meaning of the
// routines independently of the model.
#include <gtest/gtest.h>

#include <cmath>

#include "Filters.h"
#include "Routines.h"
#include "TestSeries.h"

using namespace testing_series;

namespace {

std::vector<float> Ramp(int n) {
    std::vector<float> v;
    for (int i = 1; i <= n; ++i) v.push_back(static_cast<float>(i));
    return v;
}

std::vector<float> Written(const std::vector<float> &result) {
    return std::vector<float>(result.begin() + 4, result.end());
}

std::vector<float> FilterOf(const std::vector<float> &input, int32_t period) {
    return RunSeries([=](const float *in, int32_t n, float *out) { TavrelFilter(in, period, n, out); }, input);
}

std::vector<float> OscillatorOf(const std::vector<float> &input, int32_t period, int32_t hp) {
    return RunSeries([=](const float *in, int32_t n, float *out) { TavrelOscillator(in, period, hp, n, out); }, input);
}

TEST(KnownValues, FilterRisesFromZeroTowardsTheMedian) {
    const auto ramp6 = FilterOf(Ramp(6), 10);
    EXPECT_NEAR(ramp6[4], 1.47, 0.005);
    EXPECT_NEAR(ramp6[5], 2.71, 0.005);
    EXPECT_EQ(ramp6[3], -12345.5f);

    const auto constant = FilterOf(std::vector<float>(12, 100.0f), 10);
    EXPECT_NEAR(constant[4], 49.0, 0.05);
    EXPECT_NEAR(constant[5], 74.0, 0.05);
    EXPECT_NEAR(constant[11], 99.5, 0.05);

    EXPECT_NEAR(FilterOf(Ramp(20), 10)[19], 17.0, 0.05);
}

TEST(KnownValues, FilterPeriodsAtTheEdges) {
    const std::vector<float> walk = RandomWalk(200, 8);
    const auto period4 = FilterOf(walk, 4);
    for (size_t i = 10; i < walk.size(); ++i) {
        const float median = tavrel::MedianOfFive(&walk[i - 4]);
        EXPECT_NEAR(period4[i], median, 1e-3) << i;  // coefficient within 1e-5 of 1
    }
    for (float v : Written(FilterOf(walk, 1)))
        EXPECT_TRUE(v <= 0.0f && v > -1e-3f);  // tiny negative coefficient, data positive
    for (float v : Written(FilterOf(walk, 0))) EXPECT_TRUE(std::isnan(v));
    const auto negative = FilterOf(walk, -10);
    EXPECT_TRUE(std::isinf(negative.back()));  // grows without bound, stored as infinity
}

TEST(KnownValues, OscillatorSwingsBelowZeroAndDecays) {
    const auto ramp7 = OscillatorOf(Ramp(7), 10, 48);
    EXPECT_NEAR(ramp7[4], 1.34, 0.005);
    EXPECT_NEAR(ramp7[5], 2.24, 0.005);
    EXPECT_NEAR(ramp7[6], 2.86, 0.005);

    const auto constant = OscillatorOf(std::vector<float>(400, 100.0f), 10, 48);
    EXPECT_NEAR(constant[4], 44.8, 0.05);
    EXPECT_NEAR(constant[5], 59.7, 0.05);
    EXPECT_NEAR(constant[6], 60.4, 0.05);
    EXPECT_NEAR(constant[11], 22.9, 0.05);
    EXPECT_GT(constant[15], 0.0f);
    EXPECT_LT(constant[16], 0.0f);
    const auto lowest = std::min_element(constant.begin() + 4, constant.end());
    EXPECT_EQ(lowest - constant.begin(), 26);
    EXPECT_NEAR(*lowest, -13.4, 0.05);
    for (size_t i = 27; i < constant.size(); ++i) {
        EXPECT_GT(constant[i], constant[i - 1]) << i;
        EXPECT_LT(constant[i], 0.0f) << i;
    }
}

// The coefficients of periods 10 and 48 (cycle factor 0.707), worked out as
// ((s + c) - 1) / c in double, s and c the sine and cosine of the angle
// ((3.1415926535 / 180 * factor) * 360) / period in quadruple precision,
// rounded to double.
constexpr double kA1Period10 = 0x1.f63ef5e79296p-2;   // 0.4904745504942607
constexpr double kA2Period48 = 0x1.6a8d1c3cdeb3ap-4;  // 0.088513479522515676

// With no history both recursions see only the first median: the filter
// writes a1 * m, the oscillator k * (a1 * m).
TEST(KnownValues, FirstValuesAreTheFirstGainedMedian) {
    const std::vector<float> input = {3, 9, 4, 1, 7};  // median 4
    const double k = (1.0 - kA2Period48 / 2.0) * (1.0 - kA2Period48 / 2.0);
    EXPECT_EQ(FilterOf(input, 10)[4], static_cast<float>(4.0 * kA1Period10));
    const auto result = OscillatorOf(input, 10, 48);
    EXPECT_EQ(result[4], static_cast<float>(k * (4.0 * kA1Period10)));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(result[i], -12345.5f);
    for (float v : Written(OscillatorOf(input, 10, 0))) EXPECT_TRUE(std::isnan(v));
}

}  // namespace
