/*
 * Multiplies blocks of float medians by a double gain through both variants of GainBlock and
 * requires equal doubles, bit for bit. Each gain meets eight blocks of special values, then 56 of
 * random prices from a fixed seed. The first mismatch ends the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "Bits.h"
#include "RunOverMedians.h"

namespace {

using golden::Bits;

// Only 32-bit x86 uses the paired products, but every x86 build has both, so
// the 64-bit builds check them against the one-at-a-time products too.
TEST(GainBlock, InPairsGivesTheSameDoublesAsOneAtATime) {
    const float kMax = std::numeric_limits<float>::max();
    const float kSpecial[] = {0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              1e-45f,
                              -1.2e-38f,
                              kMax,
                              -kMax,
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    // 1e300 times kMax overflows to infinity, and 4.9e-324, the smallest subnormal, times 1e-45f
    // underflows to zero.
    const double kGains[] = {0.18120063258386718, 0.5, 1.0, -3.25, 1e300, 4.9e-324};
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> price(-5000.0f, 5000.0f);
    for (double gain : kGains) {
        for (int block = 0; block < 64; ++block) {
            float medians[tavrel::kMedianBlock];
            // Each special block starts one value further on, so a value moves through the slots:
            // -1.0f is in slot 3 of block 0 and slot 2 of block 1.
            for (int k = 0; k < tavrel::kMedianBlock; ++k)
                medians[k] = block < 8 ? kSpecial[(block + k) % 10] : price(rng);
            double paired[tavrel::kMedianBlock];
            double plain[tavrel::kMedianBlock];
            tavrel::GainBlock<true>(medians, gain, paired);
            tavrel::GainBlock<false>(medians, gain, plain);
            for (int k = 0; k < tavrel::kMedianBlock; ++k)
                ASSERT_EQ(Bits(paired[k]), Bits(plain[k]))
                    << "median " << medians[k] << " (slot " << k << ") times " << gain;
        }
    }
}

}  // namespace
