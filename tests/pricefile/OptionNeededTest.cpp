// A refusal's message with the options it names kept apart: worded as the
// tool's options by default, or by the caller; only whole slots are options.
#include <gtest/gtest.h>

#include <string>

#include "OptionNeeded.h"

namespace {

using pricefile::OptionNeeded;
using pricefile::OptionSlot;
using pricefile::Undecided;

// The message is split at its slots, each part holding some text and the option that follows it.
// Three slots therefore make four parts, the last with no option and here no text.
TEST(OptionNeeded, WordsTheOptionsItNamesAsTheCallerDoes) {
    const OptionNeeded error("in.csv: say which with " + OptionSlot(Undecided::DecimalMark, ",") + " or " +
                                 OptionSlot(Undecided::DecimalMark, ".") + "; or " +
                                 OptionSlot(Undecided::HeaderLine, "none"),
                             Undecided::DecimalMark, {".", ","});
    EXPECT_STREQ(error.what(), "in.csv: say which with --decimal , or --decimal .; or --no-header");
    // The caller receives the option and its choice and returns the wording; the text between
    // stays unchanged.
    EXPECT_EQ(error.Worded([](Undecided undecided, const std::string &choice) {
        return "[" + std::to_string(static_cast<int>(undecided)) + " " + choice + "]";
    }),
              "in.csv: say which with [1 ,] or [1 .]; or [2 none]");
    // Stops the test here on a wrong count, before the indexing below.
    ASSERT_EQ(error.Parts().size(), 4u);
    EXPECT_EQ(error.Parts()[1].text, " or ");
    EXPECT_EQ(error.Parts()[3].undecided, Undecided::Unnamed);
    EXPECT_EQ(error.Parts()[3].text, "");
}

TEST(OptionNeeded, TextThatIsNoWholeSlotStaysAsItIs) {
    // The literals are split because a hex escape takes in every hex digit after it: \x1e followed
    // by 9 would be read as \x1e9.
    const std::string strays[] = {
        "a \x1e"
        "9x\x1f b",
        "a \x1e"
        "0x\x1f",
        "\x1e"
        "1 never ended",
        "\x1e\x1e"
        "3file\x1f",
        "ends \x1e"};
    for (const std::string &stray : strays) {
        // A real slot follows each stray, so the scan must also recover and still find it.
        const OptionNeeded error(stray + " " + OptionSlot(Undecided::Order, "file"), Undecided::Order, {"file"});
        std::string expected = stray + " --order file";
        // The first \x1e stays as text, while the second opens a whole slot that becomes --order
        // file.
        if (stray ==
            "\x1e\x1e"
            "3file\x1f")
            expected = "\x1e--order file --order file";
        EXPECT_EQ(error.what(), expected) << stray;
    }
}

}  // namespace
