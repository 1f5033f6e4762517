// The engine as the web page uses it: bytes in memory in, bytes out, with
// no file at all; and the parts of its messages, one line per case.
#include <gtest/gtest.h>

#include <string>

#include "ByteStream.h"
#include "CsvWriter.h"
#include "DataError.h"
#include "Indicators.h"
#include "Layout.h"
#include "Location.h"
#include "Packing.h"
#include "PriceSeries.h"
#include "TimeOrderPlan.h"

namespace {

// Runs the whole chain on one string and returns the bytes written. Each step needs the one
// before: the layout guides the reading, the series and layout give the plan, and the plan's
// reversed flag tells Compute which way time runs. WriteCsv takes the input again beside the
// values, because the original cells and line ends reappear in the output. Errors pass through to
// the caller.
std::string RunOver(const std::string &bytes) {
    pricefile::MemorySource source(bytes);
    const pricefile::TextInput input{source, "in.csv", {0, 1}};
    const auto ignore = [](uint64_t, uint64_t) {};
    const pricefile::Layout layout = pricefile::ReadLayout(input, std::nullopt, std::nullopt, "");
    pricefile::PriceSeries series = pricefile::ReadPriceSeries(input, layout, ignore);
    const pricefile::TimeOrderPlan plan = pricefile::PlanTimeOrder(series, layout, pricefile::ComputeOrder::Time);
    // With these settings five prices give just one result, at the latest price, as the cases
    // below show.
    const pricefile::Indicators values = pricefile::Compute(series.prices, 4, 3, plan.reversed);
    pricefile::MemorySink sink;
    pricefile::WriteCsv(input, layout, values, sink, ignore);
    return sink.Bytes();
}

// The newest-first case has its result in the first data row, since 5,5 is the latest price. It
// also keeps its semicolons, decimal commas and CRLF ends, and gains no line end after the last
// row. A blank line is copied without added delimiters and does not count as a price.
TEST(InMemory, ReadsAndWritesBytesWithoutAFile) {
    struct Case {
        const char *name, *in, *out;
    } const cases[] = {
        {"newest first, no last line end",
         "Date;Close\r\n2024-01-05;5,5\r\n2024-01-04;4\r\n2024-01-03;3\r\n2024-01-02;2\r\n2024-01-01;1",
         "Date;Close;filter;oscillator\r\n2024-01-05;5,5;2,999996;0,8191116\r\n2024-01-04;4;;\r\n"
         "2024-01-03;3;;\r\n2024-01-02;2;;\r\n2024-01-01;1;;"},
        {"results of an earlier run replaced", "Close,filter,oscillator\n1,9,9\n2,9,9\n3,9,9\n4,9,9\n5,9,9\n",
         "Close,filter,oscillator\n1,,\n2,,\n3,,\n4,,\n5,2.999996,0.8191116\n"},
        {"blank line kept", "Close\n1\n\n2\n3\n4\n5\n",
         "Close,filter,oscillator\n1,,\n\n2,,\n3,,\n4,,\n5,2.999996,0.8191116\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(RunOver(c.in), c.out) << c.name;
}

// A message gives only as much of the place as applies: file, line and field for a bad cell, file
// and line for a wrong field count, the file alone for empty input. The second number counts
// fields, not bytes: in 1,"2"x the stray x is the sixth byte but is reported at 2:2.
TEST(InMemory, ErrorsStartWithTheirLocation) {
    struct Case {
        const char *in, *message;
    } const cases[] = {
        {"Close\n1\nx\n", "in.csv:3:1: column \"Close\": \"x\" is not a number"},
        {"Date,Close\n1,\"2\"x\n", "in.csv:2:2: text after a closing quote"},
        {"Date,Close\n1,2,3\n", "in.csv:2: the row has 3 fields, the header 2"},
        {"", "in.csv: empty input, expected a header row"},
    };
    for (const Case &c : cases) {
        try {
            RunOver(c.in);
            // Reached only when RunOver returns normally.
            ADD_FAILURE() << "no error for " << c.in;
        } catch (const pricefile::DataError &error) {
            // rfind with position 0 can match only at the start, so this tests a prefix and leaves
            // the rest of the message free.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

// Each further argument adds one part, and the prefix ends in a colon and a space so that the
// message can follow directly.
TEST(Location, WritesOneFormat) {
    EXPECT_EQ(pricefile::Location("f.csv").Prefix(), "f.csv: ");
    EXPECT_EQ(pricefile::Location("f.csv", 3).Prefix(), "f.csv:3: ");
    EXPECT_EQ(pricefile::Location("f.csv", 3, 2).Prefix(), "f.csv:3:2: ");
    EXPECT_EQ(pricefile::Location("f.csv", 3, 2, "Close").Prefix(), "f.csv:3:2: column \"Close\": ");
}

// The name counts as well as the bytes: the same gzip start is accepted as a.csv.gz or <stdin> but
// refused as a.csv. For zip archives the entry names decide, so a workbook named a.zip is still
// called an Excel workbook.
TEST(Packing, TellsWhatAFileIsFromItsFirstBytes) {
    struct Case {
        // Built from a plain literal, so a zero byte in a head would cut it short.
        std::string head, name;
        pricefile::Packing packing;
        // How the problem must start. An empty text matches any problem, so in those rows the
        // packing alone decides.
        const char *problem;
    } const cases[] = {
        {"Date,Close\n", "a.csv", pricefile::Packing::Text, ""},
        {"\x1f\x8b\x08", "a.csv.gz", pricefile::Packing::Gzip, ""},
        {"\x1f\x8b\x08", "<stdin>", pricefile::Packing::Gzip, ""},
        {"\x1f\x8b\x08", "a.csv", pricefile::Packing::Refused, "a.csv: this is gzip-compressed"},
        {"PK\x03\x04....[Content_Types].xml", "a.xlsx", pricefile::Packing::Refused,
         "a.xlsx: this is an Excel workbook"},
        {"PK\x03\x04....xl/workbook.xml", "a.zip", pricefile::Packing::Refused, "a.zip: this is an Excel workbook"},
        {"PK\x03\x04....prices.csv", "a.zip", pricefile::Packing::Refused, "a.zip: this is a zip archive"},
        {"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", "a.xls", pricefile::Packing::Refused,
         "a.xls: this is an old Excel workbook"},
        {"%PDF-1.7", "a.pdf", pricefile::Packing::Refused, "a.pdf: this is a PDF document"},
    };
    for (const Case &c : cases) {
        const pricefile::Identified identified = pricefile::IdentifyPacking(c.head, c.name);
        EXPECT_EQ(identified.packing, c.packing) << c.name;
        EXPECT_EQ(identified.problem.rfind(c.problem, 0), 0u) << identified.problem;
    }
}

}  // namespace
