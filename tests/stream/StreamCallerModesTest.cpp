// Pushes made by a host running in other rounding or flushing modes give the
// batch's bits, and the host finds its modes and flags as it left them.
#include <gtest/gtest.h>

#include "StreamCallerModes.h"

namespace {

TEST(StreamCallerModes, EachModeGivesTheDefaultBitsAndLeavesTheHostsModesAndFlags) {
    if (!caller_modes::kHasModes) GTEST_SKIP() << "no rounding or flushing modes on this platform";
    const stream_property::Functions linked{TavrelFilter, TavrelOscillator, TavrelStreamInit, TavrelStreamPush};
    const golden::File goldenFile = golden::ReadFile(TAVREL_GOLDEN_CASES);
    EXPECT_EQ(stream_caller_modes::Failures(linked, stream_property::Cases(goldenFile, 150, 2028u)), "");
}

}  // namespace
