// Price cells as singles: which forms are numbers in which notation, and
// how each is rounded, to the bit: one line a case.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../golden/Bits.h"
#include "Numbers.h"

namespace {

using pricefile::NumberProblem;

using golden::Bits;

struct Case {
    std::string cell;
    char decimal;
    NumberProblem problem;
    uint32_t bits;  // of the value read, when it is one
};

constexpr uint32_t kOne = 0x3F800000, kNegativeZero = 0x80000000;

TEST(Numbers, FormsReadAndRefused) {
    const Case cases[] = {
        {"1.5", '.', NumberProblem::None, 0x3FC00000},
        {"  1.5\t", '.', NumberProblem::None, 0x3FC00000},  // surrounding blanks
        {"+1.5", '.', NumberProblem::None, 0x3FC00000},
        {"-1.5", '.', NumberProblem::None, 0xBFC00000},
        {"1.", '.', NumberProblem::None, kOne},
        {".5", '.', NumberProblem::None, 0x3F000000},
        {"1e0", '.', NumberProblem::None, kOne},
        {"1E+0", '.', NumberProblem::None, kOne},
        {"10e-1", '.', NumberProblem::None, kOne},
        {"1,5", ',', NumberProblem::None, 0x3FC00000},
        {"1,234.5", '.', NumberProblem::None, 0x449A5000},
        {"1.234,5", ',', NumberProblem::None, 0x449A5000},
        {"-0", '.', NumberProblem::None, kNegativeZero},
        {"", '.', NumberProblem::Empty, 0},
        {" \t ", '.', NumberProblem::Empty, 0},
        {".", '.', NumberProblem::NotANumber, 0},
        {"-", '.', NumberProblem::NotANumber, 0},
        {"--1", '.', NumberProblem::NotANumber, 0},
        {"+-1", '.', NumberProblem::NotANumber, 0},
        {"- 1", '.', NumberProblem::NotANumber, 0},
        {"1e", '.', NumberProblem::NotANumber, 0},
        {"1e+", '.', NumberProblem::NotANumber, 0},
        {"e5", '.', NumberProblem::NotANumber, 0},
        {"1.5.", '.', NumberProblem::NotANumber, 0},
        {"0x10", '.', NumberProblem::NotANumber, 0},
        {"inf", '.', NumberProblem::NotANumber, 0},
        {"nan", '.', NumberProblem::NotANumber, 0},
        {"1.5", ',', NumberProblem::NotANumber, 0},  // the other mark, not three digits after it
        {"1,5", '.', NumberProblem::NotANumber, 0},
        {"1,23.5", '.', NumberProblem::NotANumber, 0},  // groups are whole groups of three
        {"1234,567.5", '.', NumberProblem::NotANumber, 0},
        {"1.2 5", '.', NumberProblem::NotANumber, 0},
        {"12abc", '.', NumberProblem::NotANumber, 0},
    };
    for (const Case &c : cases) {
        float value = 7;
        EXPECT_EQ(pricefile::ParsePrice(c.cell, pricefile::Notation{c.decimal}, value), c.problem)
            << "\"" << c.cell << "\" with " << c.decimal;
        if (c.problem == NumberProblem::None) {
            EXPECT_EQ(Bits(value), c.bits) << "\"" << c.cell << "\" read as " << value;
        }
    }
}

TEST(Numbers, RoundedOnceToTheNearestSingle) {
    const std::string zeros(200, '0');
    const Case cases[] = {
        {"0.1", '.', NumberProblem::None, 0x3DCCCCCD},
        {"16777217", '.', NumberProblem::None, 0x4B800000},              // halfway: to the even 16777216
        {"16777219", '.', NumberProblem::None, 0x4B800002},              // halfway: to the even 16777220
        {"1.00000005960464477539062", '.', NumberProblem::None, kOne},   // just below halfway
        {"1.000000059604644775390625", '.', NumberProblem::None, kOne},  // halfway: to the even 1
        // Just above halfway: rounding through a double first would land on
        // the halfway point and then on 1.
        {"1.000000059604644775390625000000001", '.', NumberProblem::None, 0x3F800001},
        {"3.4028235e38", '.', NumberProblem::None, 0x7F7FFFFF},
        {"3.4028235677973366e38", '.', NumberProblem::None, 0x7F7FFFFF},  // just below halfway to 2^128
        {"3.40282356779733661637539395458142568448e38", '.', NumberProblem::OutOfRange, 0},  // halfway: to 2^128
        {"3.40282357e38", '.', NumberProblem::OutOfRange, 0},
        {"-3.5e38", '.', NumberProblem::OutOfRange, 0},
        {"1e400", '.', NumberProblem::OutOfRange, 0},
        {"1e99999999999999999999", '.', NumberProblem::OutOfRange, 0},
        {"1e-45", '.', NumberProblem::None, 0x00000001},  // the smallest subnormal
        {"7.1e-46", '.', NumberProblem::None, 0x00000001},
        {"7e-46", '.', NumberProblem::None, 0},  // below half of it
        {"1e-50", '.', NumberProblem::None, 0},
        {"-1e-50", '.', NumberProblem::None, kNegativeZero},
        {"1e-400", '.', NumberProblem::None, 0},
        {"1e-99999999999999999999", '.', NumberProblem::None, 0},
        {zeros + "5", '.', NumberProblem::None, 0x40A00000},  // longer than any buffer of digits
        {"1." + zeros + "1", '.', NumberProblem::None, kOne},
        {"0," + zeros + "1e201", ',', NumberProblem::None, kOne},
        {"123456789", '.', NumberProblem::None, 0x4CEB79A3},
        {"123.456.789", ',', NumberProblem::None, 0x4CEB79A3},
    };
    for (const Case &c : cases) {
        float value = 7;
        EXPECT_EQ(pricefile::ParsePrice(c.cell, pricefile::Notation{c.decimal}, value), c.problem)
            << "\"" << c.cell.substr(0, 40) << "\"";
        if (c.problem == NumberProblem::None) {
            EXPECT_EQ(Bits(value), c.bits) << "\"" << c.cell.substr(0, 40) << "\" read as " << value;
        }
    }
}

}  // namespace
