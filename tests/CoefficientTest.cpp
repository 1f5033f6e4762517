#include <gtest/gtest.h>

#include <cmath>

#include "Filters.h"
#include "ReferenceModel.h"
#include "TestSeries.h"

namespace {

struct CoefficientCase {
    int32_t period;
    double cycleFactor;
    double low, high;  // the coefficient lies in [low, high]
};

TEST(PeriodCoefficient, FallsWhereTheFormulaPutsIt) {
    const CoefficientCase cases[] = {
        {10, 1.0, 0.485, 0.495},       // about 0.49
        {12, 1.0, 0.415, 0.425},       // about 0.42
        {20, 1.0, 0.265, 0.275},       // about 0.27
        {48, 1.0, 0.115, 0.125},       // about 0.12
        {4, 1.0, 1.0 - 1e-5, 1.0},     // just short of a right angle, not 0
        {2, 1.0, 1.99, 2.0 - 1e-12},   // just below 2
        {1, 1.0, -1e-9, -1e-300},      // tiny and negative
        {-10, 1.0, -0.965, -0.955},    // about -0.96
        {48, 0.707, 0.085, 0.09 - 1e-9},  // just under 0.09
        {30, 0.707, 0.135, 0.145},     // about 0.14
    };
    for (const auto &c : cases) {
        const double a = tavrel::PeriodCoefficient(c.period, c.cycleFactor);
        EXPECT_GE(a, c.low) << "period " << c.period << " factor " << c.cycleFactor;
        EXPECT_LE(a, c.high) << "period " << c.period << " factor " << c.cycleFactor;
    }
    const double a2 = tavrel::PeriodCoefficient(48, 0.707);
    EXPECT_NEAR((1.0 - a2 / 2.0) * (1.0 - a2 / 2.0), 0.91, 0.005);
}

TEST(PeriodCoefficient, IsNaNForAPeriodOfZero) {
    EXPECT_TRUE(std::isnan(tavrel::PeriodCoefficient(0, 1.0)));
    EXPECT_TRUE(std::isnan(tavrel::PeriodCoefficient(0, 0.707)));
}

TEST(PeriodCoefficient, MatchesQuadruplePrecisionTrigonometryBitForBit) {
    for (double factor : {1.0, 0.707})
        for (int32_t period = -100000; period <= 100000; ++period) {
            if (period == 0) continue;
            ASSERT_EQ(tavrel::PeriodCoefficient(period, factor), model::Coefficient(period, factor))
                << "period " << period << " factor " << factor;
        }
}

}  // namespace
