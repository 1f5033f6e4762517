/*
 * Measures the library's sine and cosine against quadruple precision at three levels: the rounded
 * doubles, the double-double pairs behind them, and the tails of the two series. The first two
 * share the angles from SweptAngles, while the series test steps through reduced angles itself. A
 * last test demands NaN for arguments that are not finite or are too large.
 */
#include <gtest/gtest.h>
#include "QuadPrecision.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "SineCosine.h"

namespace {

// The angles the coefficients form are swept in CoefficientTest.

// Multiples of pi/2 and their neighbours are where argument reduction
// cancels; the rest samples the range evenly.
std::vector<double> SweptAngles() {
    std::vector<double> angles;
    // Steps of about 15.72 reach from -1048576 to 1048576, both ends included.
    for (int k = -66700; k <= 66700; ++k) {
        const double x = k * (1048576.0 / 66700.0);
        angles.push_back(x);
    }
    for (int k = -8; k <= 8; ++k) {
        const double near = k * 1.5707963267948966;
        double x = near;
        // Backs up 50 representable doubles, so that the 100 pushed next run from 50 below the
        // multiple to 49 above it. For k = 0 these are zero and the subnormals around it.
        for (int step = 0; step < 50; ++step) x = std::nextafter(x, -100.0);
        for (int step = 0; step < 100; ++step, x = std::nextafter(x, 100.0)) angles.push_back(x);
    }
    for (double tiny : {1e-300, 5e-324, 1e-9, -1e-9, 3e-5}) angles.push_back(tiny);
    return angles;
}

TEST(SineAndCosine, AreCorrectlyRoundedAcrossTheWholeDomain) {
    for (double angle : SweptAngles()) {
        const tavrel::SineCosine ours = tavrel::SineAndCosine(angle);
        ASSERT_EQ(ours.sine, RoundedSine(angle)) << "sin of " << angle;
        ASSERT_EQ(ours.cosine, RoundedCosine(angle)) << "cos of " << angle;
    }
}

// How far a double-double sum lies from an exact value, relative to it.
bool IsWithin(tavrel::DoubleDouble ours, Quad exact, Quad relativeBound) {
    // Adding the halves in Quad keeps the low part, which a double sum would mostly round away.
    const Quad error = (static_cast<Quad>(ours.hi) + static_cast<Quad>(ours.lo)) - exact;
    // Multiplying instead of dividing copes with an exact value of zero: the error must then be
    // zero as well.
    return (error < 0 ? -error : error) <= relativeBound * (exact < 0 ? -exact : exact);
}

TEST(SineAndCosine, DoubleDoublesAreWithin2ToMinus104AcrossTheWholeDomain) {
    const Quad bound = std::ldexp(1.0, -104);
    for (double angle : SweptAngles()) {
        const tavrel::SineCosineDoubleDouble ours = tavrel::SineAndCosineDoubleDouble(angle);
        ASSERT_TRUE(IsWithin(ours.sine, QuadSine(angle), bound))
            << "sin of " << angle << ": " << ours.sine.hi << " + " << ours.sine.lo;
        ASSERT_TRUE(IsWithin(ours.cosine, QuadCosine(angle), bound))
            << "cos of " << angle << ": " << ours.cosine.hi << " + " << ours.cosine.lo;
    }
}

// Below that rounding, at every reduced angle: each series' plain-double tail
// and the terms it leaves out are each under 2^-110 of the series' value.
struct Series {
    const char *name;
    tavrel::SeriesTail (*tail)(double square);
    int factorialOffset;  // term j is (-1)^j / (2j + offset)!
    Quad (*value)(Quad r);
};

Quad Coefficient(const Series &series, int j) {
    Quad coefficient = j % 2 == 0 ? 1 : -1;
    // Divides step by step, so no factorial is formed. Sine with j = 2 gives 1/5!, or 1/120;
    // cosine with j = 0 skips the loop and stays 1.
    for (int factor = 1; factor <= 2 * j + series.factorialOffset; ++factor) coefficient /= factor;
    return coefficient;
}

Quad Power(Quad x, int n) {
    Quad power = 1;
    for (int k = 0; k < n; ++k) power *= x;
    return power;
}

double Magnitude(Quad x) { return static_cast<double>(x < 0 ? -x : x); }

TEST(SineAndCosine, SeriesTailsAndOmittedTermsStayUnder2ToMinus110) {
    const Series table[] = {
        {"sine", tavrel::SineSeriesTail, 1, [](Quad r) { return r == 0 ? Quad(1) : QuadSine(r) / r; }},
        {"cosine", tavrel::CosineSeriesTail, 0, [](Quad r) { return QuadCosine(r); }},
    };
    const double bound = std::ldexp(1.0, -110);
    for (const Series &series : table) {
        for (int step = 0; step <= 4096; ++step) {
            // Covers 0 to pi/4 in 4097 points. Both series are even in r, so negative angles add
            // nothing.
            const double r = 0.7853981633974483 * step / 4096;
            const double square = r * r;
            const tavrel::SeriesTail ours = series.tail(square);
            Quad exactTail = 0;
            for (int j = ours.first; j < ours.end; ++j) exactTail += Coefficient(series, j) * Power(square, j);
            // The returned value has the power of its first term factored out; multiplying it back
            // makes it comparable with the exact sum over first to end - 1.
            const Quad tail = static_cast<Quad>(ours.value) * Power(square, ours.first);
            const double value = Magnitude(series.value(r));
            ASSERT_LE(Magnitude(tail - exactTail), bound * value)
                << series.name << " tail at r = " << r << " (terms " << ours.first << " on)";
            // Signs alternate and terms shrink on this range, so the first omitted term bounds all
            // that follow.
            ASSERT_LE(Magnitude(Coefficient(series, ours.end) * Power(square, ours.end)), bound * value)
                << series.name << " first omitted term at r = " << r;
        }
    }
}

TEST(SineAndCosine, AreNaNOutsideTheirDomain) {
    // 1e7 is finite but beyond the swept range, and must be refused like infinity.
    for (double angle : {HUGE_VAL, -HUGE_VAL, std::nan(""), 1e7, -1e300}) {
        const tavrel::SineCosine ours = tavrel::SineAndCosine(angle);
        EXPECT_TRUE(std::isnan(ours.sine) && std::isnan(ours.cosine)) << angle;
    }
}

}  // namespace
