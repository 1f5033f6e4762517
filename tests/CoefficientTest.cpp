#include <gtest/gtest.h>

#include <cmath>

#include "Filters.h"
#include "QuadPrecision.h"
#include "ReferenceModel.h"
#include "SineCosine.h"
#include "TestSeries.h"

namespace {

struct CoefficientCase {
    int32_t period;
    double cycleFactor;
    double low, high;  // the coefficient lies in [low, high]
};

TEST(PeriodCoefficient, FallsWhereTheFormulaPutsIt) {
    const CoefficientCase cases[] = {
        {10, 1.0, 0.485, 0.495},          // about 0.49
        {12, 1.0, 0.415, 0.425},          // about 0.42
        {20, 1.0, 0.265, 0.275},          // about 0.27
        {48, 1.0, 0.115, 0.125},          // about 0.12
        {4, 1.0, 1.0 - 1e-5, 1.0},        // just short of a right angle, not 0
        {2, 1.0, 1.99, 2.0 - 1e-12},      // just below 2
        {1, 1.0, -1e-9, -1e-300},         // tiny and negative
        {-10, 1.0, -0.965, -0.955},       // about -0.96
        {48, 0.707, 0.085, 0.09 - 1e-9},  // just under 0.09
        {30, 0.707, 0.135, 0.145},        // about 0.14
    };
    for (const auto &c : cases) {
        const double a = tavrel::PeriodCoefficient(c.period, c.cycleFactor);
        EXPECT_GE(a, c.low) << "period " << c.period << " factor " << c.cycleFactor;
        EXPECT_LE(a, c.high) << "period " << c.period << " factor " << c.cycleFactor;
    }
}

TEST(PeriodCoefficient, IsNaNForAPeriodOfZero) {
    EXPECT_TRUE(std::isnan(tavrel::PeriodCoefficient(0, 1.0)));
    EXPECT_TRUE(std::isnan(tavrel::PeriodCoefficient(0, 0.707)));
}

// Every angle the coefficients form for |period| up to 100000: the sine and
// cosine correctly rounded, and the coefficient the model's bit for bit.
TEST(PeriodCoefficient, MatchesQuadruplePrecisionTrigonometryBitForBit) {
    long platformMisrounded = 0;
    for (double factor : {1.0, 0.707})
        for (int32_t period = -100000; period <= 100000; ++period) {
            if (period == 0) continue;
            const double angle = model::Angle(period, factor);
            const tavrel::SineCosine ours = tavrel::SineAndCosine(angle);
            const double sine = RoundedSine(angle), cosine = RoundedCosine(angle);
            ASSERT_EQ(ours.sine, sine) << "sin of " << angle << ", period " << period;
            ASSERT_EQ(ours.cosine, cosine) << "cos of " << angle << ", period " << period;
            ASSERT_EQ(tavrel::PeriodCoefficient(period, factor), model::Coefficient(period, factor))
                << "period " << period << " factor " << factor;
            platformMisrounded += (std::sin(angle) != sine) + (std::cos(angle) != cosine);
        }
    // Why the library carries its own: how often the platform's are off.
    RecordProperty("platform_misrounded", static_cast<int>(platformMisrounded));
}

}  // namespace
