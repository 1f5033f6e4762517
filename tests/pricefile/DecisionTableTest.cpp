// What the engine decides from a file's own evidence, or which option it asks
// for when the evidence does not settle it: one line per file.
#include <gtest/gtest.h>

#include <string>

#include "ByteStream.h"
#include "DataError.h"
#include "HeaderLine.h"
#include "OptionNeeded.h"
#include "RunPlan.h"

namespace {

// The decisions as one line: the header's line, the date column, the symbol
// column and the order computed in (and the decimal mark); or "asks --OPTION" for the first option
// the refusal names.
std::string Decided(const std::string &bytes, const pricefile::RunOptions &options, bool withDecimal = false) {
    // The bytes are served from memory under the name in.csv, so each case goes through the whole
    // of PlanRun without a file on disk.
    pricefile::MemorySource source(bytes);
    const pricefile::TextInput input{source, "in.csv", {0, 1}};
    try {
        const pricefile::RunPlan run = pricefile::PlanRun(
            input, options, [](const std::string &) {}, [](uint64_t, uint64_t) {});
        const pricefile::Layout &layout = run.layout;
        std::string out = layout.hasHeader ? "header " + std::to_string(layout.rows.line - 1) : "no header";
        // Columns are counted from 0 in the layout and from 1 in the tables here. A dash means
        // that the plan has no time to go by.
        out += ", dates " + (run.series.times.IsTime() ? std::to_string(layout.dateColumn + 1) : std::string("-"));
        if (run.groups) out += ", symbols " + std::to_string(run.groups->column + 1);
        // Reversed means the file runs newest first and is computed from its end, hence "oldest
        // first"; otherwise rows are taken as they stand.
        out += run.plan.reversed ? ", oldest first" : ", file order";
        if (withDecimal) out += std::string(", decimal '") + layout.notation.decimal + "'";
        return out;
    } catch (const pricefile::OptionNeeded &error) {
        // What is undecided, worded as the tool's option for its first choice; the message must name it.
        const std::string option =
            pricefile::OptionFor(error.Undecides(), error.choices.empty() ? "" : error.choices.front());
        // Returns text that no table expects, so a refusal with no option, or one whose message
        // fails to spell the option out, shows up as a failure with the whole message in it.
        if (option.empty() || std::string(error.what()).find(option) == std::string::npos)
            return "asks, untyped: " + std::string(error.what());
        return "asks " + option;
    } catch (const pricefile::DataError &error) {
        // Any other refusal of the data is returned as text too, so that the mismatch names its
        // case instead of ending the test with an exception.
        return std::string("error: ") + error.what();
    }
}

// The defaults stand for a run with no options given: no column, a header to be searched for, and
// time order. A headerLine of 0 means none was named, as lines count from 1.
pricefile::RunOptions Options(const char *column = "", bool noHeader = false, long headerLine = 0,
                              pricefile::ComputeOrder order = pricefile::ComputeOrder::Time) {
    pricefile::RunOptions options;
    options.order = order;
    options.column = column;
    options.layout.noHeader = noHeader;
    options.layout.headerLine = headerLine;
    return options;
}

// Five rows without a header, their dates rising, so that a case which puts a header above them is
// decided as file order.
const char kBars[] = "2024-03-11,10\n2024-03-12,11\n2024-03-13,12\n2024-03-14,11\n2024-03-15,13\n";

TEST(DecisionTable, HeaderLine) {
    // A std::string, because the table below joins literals to it with +, which two character
    // arrays do not allow.
    const std::string bars = kBars;
    // A line longer than the search looks at is no header of its own.
    const std::string longest = "Date,Close," + std::string(pricefile::kLongestLineLookedAt - 11, 'N') + "\n";
    // Three cells a row to match the three names in longest. "Date,Close," is 11 bytes, so the
    // filling brings that line to exactly kLongestLineLookedAt without its line end, and the one N
    // put in front in the last case takes it over the limit.
    const std::string noted = "2024-03-11,10,a\n2024-03-12,11,b\n2024-03-13,12,c\n";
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
        {"a title with a quote in it", "Prices of \"ACME\" Corp\nDate,Close\n" + bars, Options(),
         "header 2, dates 1, file order"},
        {"first line is data", bars, Options(), "asks --no-header"},
        {"first cell a ticker", "ACME,20240311,10\nACME,20240312,11\nACME,20240313,12\n", Options(),
         "asks --no-header"},
        {"a ticker, and a column by number", "ACME,20240311,10\nACME,20240312,11\nACME,20240313,12\n", Options("3"),
         "asks --no-header"},
        {"data after a title", "ACME daily\n" + bars, Options(), "asks --no-header"},
        {"without a header, after a title", "ACME daily\n" + bars, Options("2", true),
         "no header, dates 1, file order"},
        {"header line given", "Date,Close\nDate,Close\n" + bars, Options("", false, 2),
         "header 2, dates 1, file order"},
        {"header line beyond the end", "Date,Close\n" + bars, Options("", false, 40), "asks --header-line"},
        {"header line and no header", "Date,Close\n" + bars, Options("2", true, 1), "asks --header-line"},
        {"a numeric name stays the header", "Date,2024\n" + bars, Options("2"), "header 1, dates 1, file order"},
        {"header only", "Date,Close\n", Options(), "header 1, dates -, file order"},
        {"a header as long as the search looks at", longest + noted, Options(), "header 1, dates 1, file order"},
        {"a header one byte longer", "N" + longest + noted, Options(), "asks --no-header"},
    };
    for (const Case &c : cases) EXPECT_EQ(Decided(c.in, c.options), c.decided) << c.name;
}

TEST(DecisionTable, TimeOrder) {
    // Asking for file order settles the cases time cannot: the same unordered rows that ask for
    // --order file without it are accepted with it.
    const auto file = pricefile::ComputeOrder::File;
    // Equal dates still count as rising. A step back from 02:30 to 02:00 passes as the night hour
    // repeated when clocks go back, in rising and falling files alike. The same half hour at noon
    // is refused, as are a step from 02:30 to 00:45 and a second step back on the same day. In
    // "one symbol unordered" B runs 2, 3, 4 but A runs 2, 4, 3, and one such symbol is enough to
    // ask.
    struct Case {
        const char *name, *in;
        pricefile::RunOptions options;
        const char *decided;
    } const cases[] = {
        {"rising", "Date,Close\n2024-03-11,1\n2024-03-12,2\n2024-03-12,3\n", Options(),
         "header 1, dates 1, file order"},
        {"falling", "Date,Close\n2024-03-13,1\n2024-03-12,2\n2024-03-11,3\n", Options(),
         "header 1, dates 1, oldest first"},
        {"falling, in file order", "Date,Close\n2024-03-13,1\n2024-03-12,2\n2024-03-11,3\n",
         Options("", false, 0, file), "header 1, dates 1, file order"},
        {"unordered", "Date,Close\n2024-03-11,1\n2024-03-13,2\n2024-03-12,3\n", Options(), "asks --order file"},
        {"unordered, in file order", "Date,Close\n2024-03-11,1\n2024-03-13,2\n2024-03-12,3\n",
         Options("", false, 0, file), "header 1, dates 1, file order"},
        {"unreadable", "Date,Close\nQ1 2024,1\nQ2 2024,2\nQ3 2024,3\n", Options(), "asks --order file"},
        {"read, then not", "Date,Close\n2024-03-11,1\n2024-03-12,2\nyesterday,3\n", Options(), "asks --order file"},
        {"repeated hour rising",
         "Time,Close\n2024-10-27 01:30,1\n2024-10-27 02:30,2\n2024-10-27 02:00,3\n"
         "2024-10-27 02:30,4\n2024-10-27 03:00,5\n",
         Options(), "header 1, dates 1, file order"},
        {"repeated hour falling",
         "Time,Close\n2024-10-27 03:00,1\n2024-10-27 02:30,2\n2024-10-27 02:00,3\n"
         "2024-10-27 02:30,4\n2024-10-27 02:00,5\n2024-10-27 01:30,6\n",
         Options(), "header 1, dates 1, oldest first"},
        {"an hour back at noon",
         "Time,Close\n2024-10-27 11:30,1\n2024-10-27 12:30,2\n2024-10-27 12:00,3\n"
         "2024-10-27 12:30,4\n",
         Options(), "asks --order file"},
        {"two hours back",
         "Time,Close\n2024-10-27 00:30,1\n2024-10-27 02:30,2\n2024-10-27 00:45,3\n"
         "2024-10-27 03:00,4\n",
         Options(), "asks --order file"},
        {"an hour repeated twice in a day",
         "Time,Close\n2024-10-27 01:30,1\n2024-10-27 02:30,2\n"
         "2024-10-27 02:00,3\n2024-10-27 02:30,4\n2024-10-27 02:00,5\n2024-10-27 03:00,6\n",
         Options(), "asks --order file"},
        {"one symbol unordered",
         "Date,Symbol,Close\n2024-01-02,A,1\n2024-01-02,B,2\n2024-01-04,A,3\n"
         "2024-01-03,B,4\n2024-01-03,A,5\n2024-01-04,B,6\n",
         Options(), "asks --order file"},
        {"no dates at all", "Close\n1\n2\n3\n", Options(), "header 1, dates -, file order"},
    };
    for (const Case &c : cases) EXPECT_EQ(Decided(c.in, c.options), c.decided) << c.name;
}

TEST(DecisionTable, DatesByContent) {
    // Pairs of cases show what tips the decision. Falling eight-digit days are dates under any
    // name, but unordered ones under Volume are numbers. Sixteen digits need a date-like name,
    // while nineteen in the first column do not. The seconds in column 3 have only nine digits and
    // lie a day apart: 999993600 - 999907200 = 86400.
    struct Case {
        const char *name, *in, *decided;
    } const cases[] = {
        {"YYYYMMDD in column 2, any name", "Code,Day,Close\nA,20240313,1\nA,20240312,2\nA,20240311,3\n",
         "header 1, dates 2, oldest first"},
        {"seconds in column 3 falling", "Close,Volume,Unix\n1,50,999993600\n2,60,999907200\n3,70,999820800\n",
         "header 1, dates 3, oldest first"},
        {"an unordered number column is no date", "Close,Volume\n1,20240313\n2,20240315\n3,20240311\n",
         "header 1, dates -, file order"},
        {"sixteen digits unnamed are numbers", "N,Close\n1710460800000000,1\n1710460700000000,2\n",
         "header 1, dates -, file order"},
        {"microseconds under a date name", "open_time_us,Close\n1710460800000000,1\n1710460700000000,2\n",
         "header 1, dates 1, oldest first"},
        {"nanoseconds in the first column, any name", "ts_event,price\n1710460800000000000,1\n1710460700000000000,2\n",
         "header 1, dates 1, oldest first"},
        {"a month name in words", "Datum;Schluss\n22. M\xC3\xA4rz 2024;1\n21. M\xC3\xA4rz 2024;2\n",
         "header 1, dates 1, oldest first"},
        {"times of day", "Time,Price\n15:59:58.004,1\n15:59:57.500,2\n", "header 1, dates 1, oldest first"},
    };
    // No option is passed in any of these cases, so the content and the column names alone have to
    // decide.
    for (const Case &c : cases) EXPECT_EQ(Decided(c.in, Options()), c.decided) << c.name;
}

// Two symbols in runs longer than the rows the layout looks at: the first pass decides.
std::string LongRuns(const char *header, const char *a, const char *b) {
    // Writes 100 daily rows for a and then the same 100 days for b, starting at 1704067200, which
    // is 2024-01-01 in Unix seconds. Time jumps back once, where b begins, and the change of name
    // accounts for it. Passing the same name twice removes that explanation.
    std::string out = std::string(header) + "\n";
    for (const char *symbol : {a, b})
        for (int day = 0; day < 100; ++day)
            out += std::string(symbol) + "," + std::to_string(1704067200 + day * 86400) + "," +
                   std::to_string(day % 7 + 1) + "\n";
    return out;
}

TEST(DecisionTable, SymbolsByContent) {
    const std::string runs = LongRuns("Name,Unix,Close", "AAA", "BBB");
    // The same rows as runs but for the name, so the dates start over within one symbol and the
    // case has to ask for an order.
    const std::string oneName = LongRuns("Name,Unix,Close", "AAA", "AAA");
    // The opposite of runs: the label changes at day 70 but the dates keep rising, so nothing
    // calls for splitting the file by it.
    std::string sessions = "Session,Unix,Close\n";  // a label that changes once, the dates going on
    for (int day = 0; day < 100; ++day)
        sessions +=
            std::string(day < 70 ? "regular" : "late") + "," + std::to_string(1704067200 + day * 86400) + ",1\n";
    // Pairs taking turns on each day over the first rows, then one pair out of time order, or the other alone.
    const auto day = [](int k) {
        // Adding 101 and cutting the first character pads the day to two digits: k = 32 gives
        // month 2 and 105, so "2024-02-05". Months of 28 days keep every date real, and the single
        // month digit is enough, since the largest k used, 101, gives 2024-04-18.
        return "2024-0" + std::to_string(1 + k / 28) + "-" + std::to_string(101 + k % 28).substr(1);
    };
    // X and Y share each of 32 days, 64 rows in all, the last on 2024-02-04. The row for Y on
    // 2024-01-05 that one case appends is therefore a step back in time.
    std::string turns = "Date,Pair,Close\n";
    for (int k = 0; k < 32; ++k)
        for (const char *pair : {",X,1\n", ",Y,1\n"}) turns += day(k) + pair;
    // Continues with 70 days of X and none of Y, so the rows stop taking turns while time keeps
    // rising. It asks for --by Pair just as the row out of order does.
    std::string alone = turns;
    for (int k = 32; k < 102; ++k) alone += day(k) + ",X,1\n";
    // Grouping goes with dates that repeat or start over from one name to the next. In the Side
    // and Note cases every row has a later time than the one before, and the file stays a single
    // series. With "runs, each newest first" both answers apply at once: symbols are found and
    // each run is turned round.
    struct Case {
        const char *name;
        std::string in;
        const char *decided;
    } const cases[] = {
        {"taking turns, then one out of time order", turns + "2024-01-05,Y,1\n", "asks --by Pair"},
        {"taking turns, then one alone", alone, "asks --by Pair"},
        {"interleaved, any name", "Date,Pair,Close\n2024-01-02,X,1\n2024-01-02,Y,2\n2024-01-03,X,3\n2024-01-03,Y,4\n",
         "header 1, dates 1, symbols 2, file order"},
        {"runs, each newest first", "Code_x,Day,Close\nA,20240103,1\nA,20240102,2\nB,20240103,3\nB,20240102,4\n",
         "header 1, dates 2, symbols 1, oldest first"},
        {"codes in digits",
         "c,d,Close\n000001,2024-01-02,1\n600000,2024-01-02,2\n000001,2024-01-03,3\n"
         "600000,2024-01-03,4\n",
         "header 1, dates 2, symbols 1, file order"},
        {"runs longer than the first rows", runs, "header 1, dates 2, symbols 1, file order"},
        {"one name whose dates start over", oneName, "asks --order file"},
        {"a label that changes after the first rows", sessions, "header 1, dates 2, file order"},
        {"a side of each trade is no symbol",
         "Time,Side,Price\n14:30:00.012,buy,1\n14:30:00.040,sell,2\n"
         "14:30:00.041,buy,3\n14:30:00.077,buy,4\n14:30:00.150,sell,5\n",
         "header 1, dates 1, file order"},
        {"names of every row are no symbols", "Date,Note,Close\n2024-01-02,a,1\n2024-01-03,b,2\n2024-01-04,c,3\n",
         "header 1, dates 1, file order"},
    };
    for (const Case &c : cases) EXPECT_EQ(Decided(c.in, Options()), c.decided) << c.name;
    // A column named by option is matched without regard to case: PAIR finds Pair.
    pricefile::RunOptions by = Options();
    by.layout.by = "PAIR";
    EXPECT_EQ(Decided("Date,Pair,Close\n2024-01-02,X,1\n2024-01-02,Y,2\n", by),
              "header 1, dates 1, symbols 2, file order");
    by.layout.by = "none";
    // The same bytes with "none" are left ungrouped, and the two rows of equal date pass as one
    // series in file order.
    EXPECT_EQ(Decided("Date,Pair,Close\n2024-01-02,X,1\n2024-01-02,Y,2\n", by), "header 1, dates 1, file order");
}

}  // namespace

// Stands after the namespace's closing brace yet can still call Decided, because names in an
// unnamed namespace are visible through the rest of the translation unit.
TEST(DecisionTable, DecimalMark) {
    // 149,442 reads as a decimal or as grouped thousands, so another cell has to settle it. 0,5
    // does, as thousands are never written so; 1495 does, because a column that leaves four digits
    // ungrouped would not group 149442. Semicolons alone, or a German header in a comma-delimited
    // file, do not settle it, and the refusal offers the point first.
    struct Case {
        const char *name, *in, *decided;
    } const cases[] = {
        {"a leading zero", "Date\tClose\n2024-03-11\t149,442\n2024-03-12\t0,5\n",
         "header 1, dates 1, file order, decimal ','"},
        {"nothing decides", "Date\tClose\n2024-03-11\t149,442\n2024-03-12\t149,512\n", "asks --decimal ."},
        {"quoted commas, German header, comma-delimited",
         "Datum,Schluss\n15.03.2024,\"149,442\"\n18.03.2024,\"149,512\"\n", "asks --decimal ."},
        {"semicolons alone", "Date;Close\n2024-03-11;149,442\n2024-03-12;149,512\n", "asks --decimal ."},
        {"an ungrouped whole number", "Date\tClose\n2024-03-11\t149,442\n2024-03-12\t1495\n",
         "header 1, dates 1, file order, decimal ','"},
    };
    // The last argument adds the decimal mark to the line; without it, a file read with the wrong
    // mark would give the same text as one read with the right mark.
    for (const Case &c : cases) EXPECT_EQ(Decided(c.in, Options(), true), c.decided) << c.name;
}
