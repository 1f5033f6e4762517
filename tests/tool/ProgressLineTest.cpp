// The progress line's bytes: with escapes, the erase escape after each line;
// on a console that takes none, spaces over what is left of the line before.
#include <gtest/gtest.h>

#include "ProgressLine.h"

namespace {

TEST(ProgressLine, EscapesOrSpacesOverTheLineBefore) {
    struct Case {
        const char *text;
        size_t previous;
        bool escapes;
        const char *bytes;
    } const cases[] = {
        {"tavrel: März 50%", 0, true, "\rtavrel: März 50%\033[K"},
        {"", 17, true, "\r\033[K"},
        {"ab", 0, false, "\rab"},
        {"ab", 5, false, "\rab   "},
        {"abcdef", 5, false, "\rabcdef"},
        {"", 4, false, "\r    \r"},
        {"", 0, false, "\r"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tool::ProgressLine(c.text, c.previous, c.escapes), c.bytes) << c.text << " " << c.previous;
}

}  // namespace
