// What one cell says about a file's decimal mark, and which cells read as
// numbers in which notation: one line a case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DecimalMark.h"
#include "Numbers.h"

namespace {

using pricefile::MarkEvidence;

TEST(DecimalMark, WhatACellSays) {
    const struct {
        const char *cell;
        MarkEvidence evidence;
    } cases[] = {
        {"0.507", MarkEvidence::Point},      // a lone 0 never groups thousands
        {"0,507", MarkEvidence::Comma},
        {"-0.507", MarkEvidence::Point},
        {"1.5", MarkEvidence::Point},        // not three digits after the mark
        {"17,25", MarkEvidence::Comma},
        {"1234.567", MarkEvidence::Point},   // a first group of four digits
        {"1.234,5", MarkEvidence::Comma},    // two marks: the last is decimal
        {"1,234.5", MarkEvidence::Point},
        {"1.234.567", MarkEvidence::Comma},  // a repeated mark groups
        {"15'596.08", MarkEvidence::Point},
        {"$242.50", MarkEvidence::Point},
        {"149.442", MarkEvidence::Either},
        {"1,234", MarkEvidence::Either},
        {"12345", MarkEvidence::Ungrouped},
        {"1234", MarkEvidence::Ungrouped},
        {"2024", MarkEvidence::None},        // a year says nothing
        {"20240315", MarkEvidence::None},    // a compact date, nor this
        {"1710460800", MarkEvidence::None},  // Unix seconds
        {"123", MarkEvidence::None},
        {"15.03.2024", MarkEvidence::None},
        {"2024.03.15", MarkEvidence::None},
        {"09:30", MarkEvidence::None},
        {"n/a", MarkEvidence::None},
        {"", MarkEvidence::None},
    };
    for (const auto &c : cases) EXPECT_EQ(pricefile::EvidenceOf(c.cell), c.evidence) << "\"" << c.cell << "\"";
}

TEST(DecimalMark, PricesInEveryGroupingReadOnlyInWholeGroups) {
    const struct {
        const char *cell;
        char decimal;
        double value;  // NaN: not a number
    } cases[] = {
        {"15'596.08", '.', 15596.08},
        {"1 234,56", ',', 1234.56},
        {"1\xC2\xA0" "234,56", ',', 1234.56},      // no-break space
        {"1\xE2\x80\xAF" "234,56", ',', 1234.56},  // narrow no-break space
        {"12\xE2\x80\xAF" "345\xE2\x80\xAF" "678", '.', 12345678},
        {"\xE2\x82\xAC" "17,50", ',', 17.5},
        {"-$5.25", '.', -5.25},
        {"$-5.25", '.', -5.25},
        {"15'59.08", '.', NAN},
        {"1'234 567", '.', NAN},  // one kind of separator a cell
        {"0.507", ',', NAN},      // 507 is never written so
        {"0,507", '.', NAN},
        {"$", '.', NAN},
        {"5$", '.', NAN},
    };
    for (const auto &c : cases) {
        const auto value = pricefile::ParseNumber(c.cell, pricefile::Notation{c.decimal});
        if (std::isnan(c.value)) {
            EXPECT_FALSE(value) << c.cell;
        } else {
            ASSERT_TRUE(value) << c.cell;
            EXPECT_EQ(*value, c.value) << c.cell;
        }
    }
}

}  // namespace
