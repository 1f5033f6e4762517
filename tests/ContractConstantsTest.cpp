// The header's first written index and settling span against the shared data
// file that the tool, the Python package and the npm package read too.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TavrelFilter.h"

namespace {

TEST(ContractConstants, HeaderAgreesWithTheSharedDataFile) {
    std::ifstream file(TAVREL_GOLDEN_CONSTANTS);
    ASSERT_TRUE(file) << TAVREL_GOLDEN_CONSTANTS;
    int records = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "first-written") {
            long long index = -1;
            fields >> index;
            EXPECT_EQ(index, TAVREL_FIRST_WRITTEN) << line;
        } else if (kind == "settling-span") {
            int32_t period = 0, highPass = 0;
            long long rows = -1;
            fields >> period >> highPass >> rows;
            EXPECT_EQ(TavrelSettlingSpan(period, highPass), rows) << line;
        } else {
            ADD_FAILURE() << "unknown record: " << line;
        }
        ASSERT_FALSE(fields.fail()) << line;
        ++records;
    }
    EXPECT_GT(records, 1);
}

}  // namespace
