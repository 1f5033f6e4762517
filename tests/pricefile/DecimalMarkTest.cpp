// What one cell says about a file's decimal mark, which cells read as
// numbers in which notation, and what a whole file's signs decide: one line
// a case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ByteStream.h"
#include "DecimalMark.h"
#include "Layout.h"
#include "Numbers.h"
#include "OptionNeeded.h"

namespace {

using pricefile::MarkEvidence;

TEST(DecimalMark, WhatACellSays) {
    const struct {
        const char *cell;
        MarkEvidence evidence;
    } cases[] = {
        {"0.507", MarkEvidence::Point},  // a lone 0 never groups thousands
        {"0,507", MarkEvidence::Comma},     {"-0.507", MarkEvidence::Point},
        {"1.5", MarkEvidence::Point},                                            // not three digits after the mark
        {"17,25", MarkEvidence::Comma},     {"1234.567", MarkEvidence::Point},   // a first group of four digits
        {"1.234,5", MarkEvidence::Comma},                                        // two marks: the last is decimal
        {"1,234.5", MarkEvidence::Point},   {"1.234.567", MarkEvidence::Comma},  // a repeated mark groups
        {"15'596.08", MarkEvidence::Point}, {"$242.50", MarkEvidence::Point},
        {"149.442", MarkEvidence::Either},  {"1,234", MarkEvidence::Either},
        {"12345", MarkEvidence::Ungrouped}, {"1234", MarkEvidence::Ungrouped},
        {"2024", MarkEvidence::None},        // a year says nothing
        {"20240315", MarkEvidence::None},    // a compact date, nor this
        {"1710460800", MarkEvidence::None},  // Unix seconds
        {"123", MarkEvidence::None},        {"15.03.2024", MarkEvidence::None},
        {"2024.03.15", MarkEvidence::None}, {"09:30", MarkEvidence::None},
        {"n/a", MarkEvidence::None},        {"", MarkEvidence::None},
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
        {"11\xE2\x80\x99"
         "596.08",
         '.', 11596.08},  // U+2019, as spreadsheets write Swiss groups
        {"11\x92"
         "596.08",
         '.', 11596.08},  // the same in Windows-1252
        {"1 234,56", ',', 1234.56},
        {"1\xC2\xA0"
         "234,56",
         ',', 1234.56},  // no-break space
        {"1\xE2\x80\xAF"
         "234,56",
         ',', 1234.56},  // narrow no-break space
        {"12\xE2\x80\xAF"
         "345\xE2\x80\xAF"
         "678",
         '.', 12345678},
        {"\xE2\x82\xAC"
         "17,50",
         ',', 17.5},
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

// The decimal mark a file is read with, or '?' for a file whose signs
// conflict or say nothing, which must name --decimal.
char MarkOf(const std::string &bytes, std::string &note) {
    pricefile::MemorySource source(bytes);
    const pricefile::TextInput input{source, "in.csv", {0, 1}};
    try {
        const pricefile::Layout layout = pricefile::ReadLayout(input, std::nullopt, std::nullopt, "");
        note = layout.decimalNote;
        return layout.notation.decimal;
    } catch (const pricefile::OptionNeeded &error) {
        note = error.what();
        return std::string(error.what()).find("--decimal . or --decimal ,") != std::string::npos ||
                       std::string(error.what()).find("--decimal , or --decimal .") != std::string::npos
                   ? '?'
                   : '!';
    }
}

TEST(DecimalMark, AFileDecidesWhenItsSignsAgreeAndAsksWhenTheyDoNot) {
    const struct {
        const char *name, *file;
        char mark;
    } cases[] = {
        {"a point in any cell", "Date;Close;Change\n1;149.442;0.12\n", '.'},
        {"a quoted comma that only reads as a decimal", "Datum,Schluss,Diff\n1,\"149,442\",\"0,10\"\n", ','},
        {"the same, in English", "Date,Close,Change\n1,\"149,442\",\"0,10\"\n", ','},
        {"a leading zero", "Date;Close\n1;0,507\n", ','},
        {"thousands grouped twice", "Date;Close;Volume\n1;3.384;1.234.567\n", ','},
        {"comma-delimited, a point either way", "Date,Close\n1,149.442\n", '.'},
        {"comma-delimited, a German header", "Datum,Schluss\n1,149.442\n", '?'},
        {"comma-delimited, a quoted comma either way", "Date,Close\n1,\"149,442\"\n", '?'},
        {"semicolons alone", "Date;Close\n1;149.442\n", '?'},
        {"semicolons and a German header", "Datum;Schluss\n1;3.384\n", ','},
        {"semicolons and a sep= line", "sep=;\nDate;Close\n1;3.384\n", ','},
        {"a sep= line with commas", "sep=,\nDate,Close\n1,149.442\n", '.'},
        {"ungrouped in another column, tabs", "Date\tClose\tVolume\n1\t149.442\t12345\n", '.'},
        {"ungrouped in another column against the header", "Datum;Schluss;Volumen\n1;3.384;12345\n", '?'},
        {"ungrouped in another column against semicolons", "Date;Close;Volume\n1;149.442;12345\n", '?'},
        {"ungrouped in the same column", "Datum;Schluss\n1;1.234\n2;12345\n", '.'},
        {"tabs and nothing else", "Date\tClose\n1\t149.442\n", '?'},
        {"nothing ambiguous", "Datum;Schluss\n1;101\n", ','},
        {"nothing ambiguous, commas", "Datum,Schluss\n1,101\n", '.'},
    };
    for (const auto &c : cases) {
        std::string note;
        EXPECT_EQ(MarkOf(c.file, note), c.mark) << c.name << ": " << note;
    }
}

}  // namespace
