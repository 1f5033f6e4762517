/*
 * Checks the median of five floats at two levels. MedianOfFive, which takes one window, is held to
 * tables worked out by hand and to model::Median over a small alphabet. BlockOfMedians, which
 * fills kMedianBlock medians for consecutive window ends, is then held to MedianOfFive. Bits
 * matter throughout, because float equality takes -0 and 0 as the same and a NaN as different from
 * itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "Filters.h"
#include "MedianBlock.h"
#include "ReferenceModel.h"
#include "TestSeries.h"

using testing_series::Bits;

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Slightly larger than the 3.4e38f used in the tables, so finite values on both sides of that
// magnitude are covered.
const float kMax = std::numeric_limits<float>::max();

struct MedianCase {
    std::array<float, 5> window;
    float median;
    int survivingSlot;  // which slot's bits come back (matters for signed zeros)
};

TEST(MedianOfFive, SelectsTheMedianOfValidContent) {
    const MedianCase cases[] = {
        {{1, 2, 3, 4, 5}, 3, 2},
        {{5, 4, 3, 2, 1}, 3, 2},
        {{3, 1, 4, 1, 5}, 3, 0},
        {{2, 2, 2, 2, 2}, 2, 2},
        {{1, 1, 1, 2, 3}, 1, 2},
        {{4, 4, 5, 5, 5}, 5, 4},
        {{7, 7, 1, 9, 9}, 7, 1},
        {{-5, -1, -3, -2, -4}, -3, 2},
        {{1e30f, -1e30f, 0, 5, -5}, 0, 2},
        {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 0.3f, 2},
        {{-0.0f, 0.0f, -0.0f, 0.0f, -0.0f}, -0.0f, 2},
        {{0.0f, -0.0f, 0.0f, -0.0f, 0.0f}, 0.0f, 2},
        {{-0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 2},
        {{3.3e38f, -3.3e38f, 1, 2, 3}, 2, 3},
    };
    // The value check alone would let the wrong zero through, so the bits are compared with the
    // surviving slot's. For equal nonzero numbers, as in {1, 1, 1, 2, 3}, any of the tied slots
    // would pass.
    for (const auto &c : cases) {
        const float got = tavrel::MedianOfFive(c.window.data());
        EXPECT_EQ(got, c.median);
        EXPECT_EQ(Bits(got), Bits(c.window[c.survivingSlot]))
            << c.window[0] << "," << c.window[1] << "," << c.window[2] << "," << c.window[3] << "," << c.window[4];
    }
}

// Infinities count as ordinary extremes: {1, 2, inf, 3, 4} sorts to 1, 2, 3, 4, inf and gives 3.
// The last row has two zeros of opposite sign around the middle and pins the result to the -0 in
// slot 3.
TEST(MedianOfFive, RejectsSpikesBeyondTheValidContent) {
    const MedianCase cases[] = {
        {{1, 2, kInf, 3, 4}, 3, 3},
        {{1, 2, -kInf, 3, 4}, 2, 1},
        {{-kInf, -kInf, 5, kInf, kInf}, 5, 2},
        {{-kInf, -kInf, -kInf, 1, 2}, -kInf, 2},
        {{-3.4e38f, 1, 2, 3, 4}, 2, 2},
        {{-3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f, 7}, -3.4e38f, 2},
        {{3.4e38f, 3.4e38f, 3.4e38f, -kMax, -kMax}, 3.4e38f, 2},
        {{kMax, -kMax, 0.0f, -0.0f, 1}, -0.0f, 3},
    };
    for (const auto &c : cases) {
        const float got = tavrel::MedianOfFive(c.window.data());
        EXPECT_EQ(Bits(got), Bits(c.window[c.survivingSlot]));
    }
}

// Comparisons with a NaN are false, so a selection built on them could hand back one of the four
// numbers; each slot is tried in turn.
TEST(MedianOfFive, AnyNaNInTheWindowGivesNaN) {
    for (int slot = 0; slot < 5; ++slot) {
        std::array<float, 5> window = {1, 2, 3, 4, 5};
        window[slot] = kNaN;
        EXPECT_TRUE(std::isnan(tavrel::MedianOfFive(window.data()))) << "NaN in slot " << slot;
    }
}

// Every window over a small alphabet of ties, signed zeros, the marker values
// and beyond, compared bit for bit with the literal model.
TEST(MedianOfFive, MatchesTheModelOnEveryWindowOfAnAlphabet) {
    const float alphabet[] = {-kInf, -kMax, -3.4e38f, -1, -0.0f, 0.0f, 1, 3.4e38f, kInf, kNaN};
    const int size = sizeof alphabet / sizeof alphabet[0];
    // The code is read as five base-10 digits, lowest first, one per slot, which makes 100000
    // windows. Code 12345 picks entries 5, 4, 3, 2, 1: {0, -0, -1, -3.4e38, -kMax}.
    for (int code = 0; code < size * size * size * size * size; ++code) {
        float window[5];
        for (int j = 0, rest = code; j < 5; ++j, rest /= size) window[j] = alphabet[rest % size];
        const float expected = model::Median(window);
        const float got = tavrel::MedianOfFive(window);
        ASSERT_TRUE(testing_series::SameResult(got, expected))
            << window[0] << "," << window[1] << "," << window[2] << "," << window[3] << "," << window[4] << ": got "
            << got << ", model " << expected;
    }
}

// The block selector must return the strike-out's float, bits included, for
// every window: signed zeros, NaN and values beyond the valid content too.
TEST(MedianBlock, ReturnsTheStrikeOutBitsForEveryWindow) {
    for (const auto &series : testing_series::GeneratedSeries()) {
        const std::vector<float> &input = series.values;
        // Starts at 4 because a window reaches four entries back, and stops while the block's last
        // window end is still inside the series. Moving by one entry puts the same window in
        // different block slots.
        for (size_t first = 4; first + tavrel::kMedianBlock <= input.size(); ++first) {
            float block[tavrel::kMedianBlock];
            tavrel::BlockOfMedians(input.data(), static_cast<int32_t>(first), block);
            for (int k = 0; k < tavrel::kMedianBlock; ++k) {
                const float exact = tavrel::MedianOfFive(&input[first + k - 4]);
                ASSERT_TRUE(testing_series::SameResult(block[k], exact))
                    << series.name << ", window ending at " << first + k << ": block " << block[k] << ", strike-out "
                    << exact;
            }
        }
    }
}

// The network orders no NaN: min and max hand back one of their operands
// instead. One NaN, at each place in turn, among numbers that would give a
// median of their own.
TEST(MedianBlock, GivesNaNForEveryWindowThatHoldsANaN) {
    const int32_t length = 4 + tavrel::kMedianBlock;
    for (int32_t at = 0; at < length; ++at) {
        std::vector<float> input;
        // Gives 1, 3, 5, 2, 4 over and over, so any five neighbours hold 1 to 5 once each, with
        // median 3.
        for (int32_t i = 0; i < length; ++i) input.push_back(static_cast<float>((i * 7) % 5 + 1));
        input[static_cast<size_t>(at)] = kNaN;
        float block[tavrel::kMedianBlock];
        tavrel::BlockOfMedians(input.data(), 4, block);
        for (int32_t k = 0; k < tavrel::kMedianBlock; ++k) {
            // Window k covers entries k to k + 4. The check works both ways: a NaN at entry 0 must
            // spoil window 0 and leave the other medians as numbers.
            const bool holdsTheNaN = at >= k && at <= k + 4;
            EXPECT_EQ(std::isnan(block[k]), holdsTheNaN)
                << "NaN at " << at << ", window ending at " << k + 4 << ": " << block[k];
        }
    }
}

}  // namespace
