#include <gtest/gtest.h>
#include "QuadPrecision.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "SineCosine.h"

namespace {

// The angles the coefficients form are swept in CoefficientTest.

TEST(SineAndCosine, AreCorrectlyRoundedAcrossTheWholeDomain) {
    // Multiples of pi/2 and their neighbours are where argument reduction
    // cancels; the rest samples the range evenly.
    std::vector<double> angles;
    for (int k = -66700; k <= 66700; ++k) {
        const double x = k * (1048576.0 / 66700.0);
        angles.push_back(x);
    }
    for (int k = -8; k <= 8; ++k) {
        const double near = k * 1.5707963267948966;
        double x = near;
        for (int step = 0; step < 50; ++step) x = std::nextafter(x, -100.0);
        for (int step = 0; step < 100; ++step, x = std::nextafter(x, 100.0)) angles.push_back(x);
    }
    for (double tiny : {1e-300, 5e-324, 1e-9, -1e-9, 3e-5}) angles.push_back(tiny);
    for (double angle : angles) {
        const tavrel::SineCosine ours = tavrel::SineAndCosine(angle);
        ASSERT_EQ(ours.sine, RoundedSine(angle)) << "sin of " << angle;
        ASSERT_EQ(ours.cosine, RoundedCosine(angle)) << "cos of " << angle;
    }
}

TEST(SineAndCosine, AreNaNOutsideTheirDomain) {
    for (double angle : {HUGE_VAL, -HUGE_VAL, std::nan(""), 1e7, -1e300}) {
        const tavrel::SineCosine ours = tavrel::SineAndCosine(angle);
        EXPECT_TRUE(std::isnan(ours.sine) && std::isnan(ours.cosine)) << angle;
    }
}

}  // namespace
