// The header's first written index, period limits and settling span against the shared data
// file that the tool, the Python package and the npm package read too.
#include <gtest/gtest.h>

#include "ContractConstants.h"
#include "TavrelFilter.h"

namespace {

TEST(ContractConstants, HeaderAgreesWithTheSharedDataFile) {
    const golden::ContractConstants constants = golden::ReadContractConstants(TAVREL_GOLDEN_CONSTANTS);
    EXPECT_EQ(constants.firstWritten, TAVREL_FIRST_WRITTEN);
    EXPECT_EQ(constants.smallestPeriod, TAVREL_SMALLEST_PERIOD);
    EXPECT_EQ(constants.smallestHighPassPeriod, TAVREL_SMALLEST_HIGH_PASS_PERIOD);
    EXPECT_EQ(constants.largestPeriod, TAVREL_LARGEST_PERIOD);
    for (const golden::SettlingSpan &span : constants.settlingSpans)
        EXPECT_EQ(TavrelSettlingSpan(span.period, span.highPassPeriod), span.rows)
            << "periods " << span.period << " and " << span.highPassPeriod;
}

}  // namespace
