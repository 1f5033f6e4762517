#include <gtest/gtest.h>
#include "QuadPrecision.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "SineCosine.h"

namespace {

double DegreesToRadians() { return 3.1415926535 / 180.0; }

// Every angle the coefficients form for |period| up to 100000, with both
// cycle factors.
std::vector<double> CoefficientAngles() {
    std::vector<double> angles;
    for (double factor : {1.0, 0.707})
        for (int32_t period = 1; period <= 100000; ++period)
            for (int32_t sign : {1, -1})
                angles.push_back(((DegreesToRadians() * factor) * 360.0) /
                                 static_cast<double>(sign * period));
    return angles;
}

// Quadruple precision carries 113 bits, so rounding its result to double is
// the correctly rounded value unless it sits within 2^-60 ulp of a midpoint.
double RoundedSine(double x) { return static_cast<double>(QuadSine(static_cast<Quad>(x))); }
double RoundedCosine(double x) { return static_cast<double>(QuadCosine(static_cast<Quad>(x))); }

TEST(SineAndCosine, AreCorrectlyRoundedForEveryCoefficientAngle) {
    long glibcMisrounded = 0;
    long ourDifferencesFromGlibc = 0;
    for (double angle : CoefficientAngles()) {
        const tavrel::SineCosine ours = tavrel::SineAndCosine(angle);
        const double sine = RoundedSine(angle), cosine = RoundedCosine(angle);
        ASSERT_EQ(ours.sine, sine) << "sin of " << angle;
        ASSERT_EQ(ours.cosine, cosine) << "cos of " << angle;
        glibcMisrounded += (std::sin(angle) != sine) + (std::cos(angle) != cosine);
        ourDifferencesFromGlibc += (std::sin(angle) != ours.sine) + (std::cos(angle) != ours.cosine);
    }
    // Wherever the platform is itself correctly rounded, the two agree.
    EXPECT_EQ(ourDifferencesFromGlibc, glibcMisrounded);
    RecordProperty("glibc_misrounded", static_cast<int>(glibcMisrounded));
}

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
