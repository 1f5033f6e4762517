// Names compared as ASCII: every capital letter lowered, A and Z included,
// and no other byte changed.
#include <gtest/gtest.h>

#include <string>

#include "AsciiText.h"

namespace {

TEST(AsciiText, LowersExactlyTheCapitals) {
    struct Case {
        std::string in, lower, bare;
    } const cases[] = {
        {"ABCXYZ", "abcxyz", "abcxyz"},
        {"@[`{az09", "@[`{az09", "@[`{az09"},
        {"<DATE>", "<date>", "date"},
        {"Z\xC3\x9Cz\x8E", "z\xC3\x9Cz\x8E", "z\xC3\x9Cz\x8E"},  // UTF-8 and Windows-1252 bytes stay
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pricefile::Lower(c.in), c.lower) << c.in;
        EXPECT_EQ(pricefile::Bare(c.in), c.bare) << c.in;
    }
}

}  // namespace
