#include <gtest/gtest.h>

#include <map>

#include "GoldenCases.h"
#include "Routines.h"
#include "TestSeries.h"

namespace {

const golden::ExpectedDigest kExpected[] = {
#include "ExpectedDigests.inc"
};

// The frozen digests are what the Windows DLL is checked against; they must
// be the native library's results, and those the model's.
TEST(GoldenDigests, AreTheLibrarysAndTheModelsResults) {
    std::map<std::string, uint64_t> expected;
    for (const auto &e : kExpected) expected[e.name] = e.digest;
    const std::vector<golden::Case> cases = golden::Cases();
    ASSERT_EQ(expected.size(), cases.size()) << "regenerate with print_golden_digests";
    for (const golden::Case &c : cases) {
        const auto routines = testing_series::RoutinesWithPeriods(c.period, c.highPassPeriod);
        const auto &routine = routines[c.routine == golden::Routine::Filter ? 0 : 1];
        const auto ours = testing_series::RunSeries(routine.library, c.input, golden::kUntouched);
        const auto theirs = testing_series::RunSeries(routine.model, c.input, golden::kUntouched);
        EXPECT_EQ(testing_series::FirstDifference(ours, theirs), -1) << c.name;
        EXPECT_EQ(golden::Digest(ours), expected[c.name]) << c.name;
    }
}

}  // namespace
