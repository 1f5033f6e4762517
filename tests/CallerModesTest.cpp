// Calls made by a host running in other rounding or flushing modes give the
// golden bits, and the host finds its modes as it set them.
#include <gtest/gtest.h>

#include <cfenv>
#include <cinttypes>
#include <cstdio>

#include "CallerModes.h"
#include "GoldenFile.h"
#include "Routines.h"

namespace {

using namespace caller_modes;

const golden::File &CasesFile() {
    static const golden::File file = golden::ReadFile(TAVREL_GOLDEN_CASES);
    return file;
}

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Runs a test body in a mode and puts the default state back whatever happens.
class InMode {
public:
    explicit InMode(uint64_t bits) : default_(ReadControl()), set_(ReadModes() | bits) { WriteControl(set_); }
    ~InMode() { WriteControl(default_); }
    uint64_t Set() const { return set_; }

private:
    const uint64_t default_, set_;
};

std::vector<float> Call(const golden::Case &c) {
    const auto routines = testing_series::RoutinesWithPeriods(c.period, c.highPassPeriod);
    return testing_series::RunSeries(routines[c.routine == golden::Routine::Filter ? 0 : 1].library, c.input,
                                     golden::kUntouched);
}

std::vector<float> FlatOscillator() {
    const std::vector<float> flat(kFlatLength, kFlatValue);
    std::vector<float> result(flat.size(), golden::kUntouched);
    TavrelOscillator(flat.data(), kFlatPeriod, kFlatHighPassPeriod, kFlatLength, result.data());
    return result;
}

TEST(CallerModes, EachModeGivesTheGoldenBitsAndIsLeftAsTheHostSetIt) {
    if (!kHasModes) GTEST_SKIP() << "no rounding or flushing modes on this platform";
    for (const Mode &mode : Modes()) {
        const InMode in(mode.bits);
        int differing = 0, changedModes = 0;
        for (const golden::Case &c : CasesFile().cases) {
            if (golden::WrittenDigest(Call(c)) != c.digest) {
                if (++differing <= 3) ADD_FAILURE() << mode.name << ": " << c.name << " differs from its digest";
            }
            if (ReadModes() != in.Set()) ++changedModes;
        }
        EXPECT_EQ(differing, 0) << mode.name << ": cases whose bits differ";
        EXPECT_EQ(changedModes, 0) << mode.name << ": calls after which the register was not " << Hex(in.Set())
                                   << " (now " << Hex(ReadModes()) << ")";
    }
}

// A host built with -Ofast (or one that loads a library built with
// -ffast-math) runs with subnormals flushed.
TEST(CallerModes, FlatSeriesUnderFlushToZeroGivesTheDefaultBits) {
    EXPECT_EQ(Hex(golden::WrittenDigest(FlatOscillator())), Hex(kFlatOscillatorDigest)) << "in the default state";
    if (!kHasModes) return;
    const InMode in(kFlushAndDenormalsAsZero);
    EXPECT_EQ(Hex(golden::WrittenDigest(FlatOscillator())), Hex(kFlatOscillatorDigest)) << "with subnormals flushed";
    EXPECT_EQ(Hex(ReadModes()), Hex(in.Set()));
}

// The library leaves exceptions to the host: the flags it raised, and those
// raised before the call, are there after it, in whatever mode.
TEST(CallerModes, FlagsRaisedBeforeAndDuringTheCallAreKept) {
    if (!kHasModes) GTEST_SKIP() << "no rounding or flushing modes on this platform";
    const std::vector<float> input{1, 2, 3, 4, 5, 6, 7};
    std::vector<float> result(input.size());
    for (const Mode &mode : Modes()) {
        const InMode in(mode.bits);
        std::feclearexcept(FE_ALL_EXCEPT);
        std::feraiseexcept(FE_OVERFLOW);
        TavrelFilter(input.data(), 0, static_cast<int32_t>(input.size()), result.data());  // 360 / 0
        const int raised = std::fetestexcept(FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_TRUE(raised & FE_OVERFLOW) << mode.name << ": the host's flag was cleared";
        EXPECT_TRUE(raised & FE_DIVBYZERO) << mode.name << ": the call's division by zero is not flagged";
        EXPECT_EQ(Hex(ReadModes()), Hex(in.Set())) << mode.name;
    }
}

}  // namespace
