// What the engine decides from a file's own evidence, or which option it asks
// for when the evidence does not settle it: one line per file.
#include <gtest/gtest.h>

#include <string>

#include "ByteStream.h"
#include "DataError.h"
#include "OptionNeeded.h"
#include "RunPlan.h"

namespace {

// The decisions as one line: the header's line, the date column, the symbol
// column and the order computed in; or "asks --OPTION" for the first option
// the refusal names.
std::string Decided(const std::string &bytes, const pricefile::RunOptions &options) {
    pricefile::MemorySource source(bytes);
    const pricefile::TextInput input{source, "in.csv", {0, 1}};
    try {
        const pricefile::RunPlan run =
            pricefile::PlanRun(input, options, [](const std::string &) {}, [](uint64_t, uint64_t) {});
        const pricefile::Layout &layout = run.layout;
        std::string out = layout.hasHeader ? "header " + std::to_string(layout.rows.line - 1) : "no header";
        out += ", dates " + (run.series.times.IsTime() ? std::to_string(layout.dateColumn + 1) : std::string("-"));
        if (run.groups) out += ", symbols " + std::to_string(run.groups->column + 1);
        out += run.plan.reversed ? ", oldest first" : ", file order";
        return out;
    } catch (const pricefile::OptionNeeded &error) {
        const std::string message = error.what();
        const size_t at = message.find("--");
        return "asks " + message.substr(at, message.find_first_of(" ,;:)", at) - at);
    } catch (const pricefile::DataError &error) {
        return std::string("error: ") + error.what();
    }
}

pricefile::RunOptions Options(const char *column = "", bool noHeader = false, long headerLine = 0) {
    pricefile::RunOptions options;
    options.column = column;
    options.layout.noHeader = noHeader;
    options.layout.headerLine = headerLine;
    return options;
}

const char kBars[] = "2024-03-11,10\n2024-03-12,11\n2024-03-13,12\n2024-03-14,11\n2024-03-15,13\n";

TEST(DecisionTable, HeaderLine) {
    const std::string bars = kBars;
    struct Case {
        const char *name;
        std::string in;
        pricefile::RunOptions options;
        const char *decided;
    } const cases[] = {
        {"header first", "Date,Close\n" + bars, Options(), "header 1, dates 1, file order"},
        {"title, comment and address above",
         "# exported 2024-03-16\nPrices of ACME, daily\nhttps://example.com/acme\n\nDate,Close\n" + bars, Options(),
         "header 5, dates 1, file order"},
        {"block name above", "[Daily]\nDate,Close\n" + bars, Options(), "header 2, dates 1, file order"},
        {"first line is data", bars, Options(), "asks --no-header"},
        {"first cell a ticker", "ACME,20240311,10\nACME,20240312,11\nACME,20240313,12\n", Options(),
         "asks --no-header"},
        {"a ticker, and a column by number", "ACME,20240311,10\nACME,20240312,11\nACME,20240313,12\n", Options("3"),
         "asks --no-header"},
        {"data after a title", "ACME daily\n" + bars, Options(), "asks --no-header"},
        {"without a header, after a title", "ACME daily\n" + bars, Options("2", true), "no header, dates 1, file order"},
        {"header line given", "Date,Close\nDate,Close\n" + bars, Options("", false, 2), "header 2, dates 1, file order"},
        {"header line beyond the end", "Date,Close\n" + bars, Options("", false, 40), "asks --header-line"},
        {"header line and no header", "Date,Close\n" + bars, Options("2", true, 1), "asks --header-line"},
        {"a numeric name stays the header", "Date,2024\n" + bars, Options("2"), "header 1, dates 1, file order"},
        {"header only", "Date,Close\n", Options(), "header 1, dates -, file order"},
    };
    for (const Case &c : cases) EXPECT_EQ(Decided(c.in, c.options), c.decided) << c.name;
}

}  // namespace
