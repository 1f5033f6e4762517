/*
 * Runs the shared property check on the linked functions: random and golden cases, then long
 * walks, then a fixed struct size.
 */
#include <gtest/gtest.h>

#include "StreamProperty.h"

namespace {

const stream_property::Functions kLinked{TavrelFilter, TavrelOscillator, TavrelStreamInit, TavrelStreamPush};

TEST(Stream, EveryPushIsTheBatchResultAtItsIndex) {
    const golden::File goldenFile = golden::ReadFile(TAVREL_GOLDEN_CASES);
    const std::vector<stream_property::Case> cases = stream_property::Cases(goldenFile, 600, 2027u);
    // Each case gets its own seed, so the saves, copies and rewinds fall at different indices from
    // case to case.
    uint32_t seed = 1u;
    for (const stream_property::Case &c : cases) {
        const std::string failure = stream_property::Check(kLinked, c, seed++);
        ASSERT_EQ(failure, "");
    }
}

// A long series, so that a difference that needs many steps to reach a
// single's last bit shows.
TEST(Stream, AYearOfMinuteBarsMatchesTheBatch) {
    golden::Xorshift random(99u);
    for (int32_t period : {10, 4, 3}) {
        const stream_property::Case c{"long walk", stream_property::RandomSeries(random, 0, 100000), period, 48};
        EXPECT_EQ(stream_property::Check(kLinked, c, 7u), "");
    }
}

// A stream saved as bytes by one build fits another's struct only if the sizes agree.
TEST(Stream, TheStructIsTheSameSizeEverywhere) { EXPECT_EQ(sizeof(TavrelStream), 128u); }

}  // namespace
