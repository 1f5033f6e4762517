// Reading the first column as times: the formats exports write, the rules
// that decide a column's reading, and its order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "Timestamps.h"

namespace {

using pricefile::TimeOrder;
using pricefile::TimestampColumn;

// Feeds the cells in row order, which matters: the order of the times can settle an ambiguous
// format, and Order() reports it.
TimestampColumn Learned(const std::vector<std::string> &cells) {
    TimestampColumn column;
    for (const std::string &cell : cells) column.Learn(cell);
    return column;
}

constexpr double k20240315 = 1710460800;  // 2024-03-15 00:00 UTC

// Seconds count from 1970 in UTC, so 09:30 adds 34200 to the day, and a zone of +01:00 then takes
// 3600 off.
struct TimeCase {
    const char *cell;
    double seconds;
};

// Each cell forms a column of its own, so it must be readable without help from its neighbours.
// The length of a bare number picks its unit: 10 digits are seconds, 13 milliseconds, 19
// nanoseconds, while 8 digits are a compact date. A time without a date counts from 0, so 9:30 is
// 34200.
TEST(Timestamps, ReadsEveryFormatExportsWrite) {
    const TimeCase cases[] = {
        {"2024-03-15", k20240315},
        {"2024-03-15 09:30", k20240315 + 34200},
        {"2024-03-15T09:30:15", k20240315 + 34215},
        {"2024-03-15 09:30:15.250", k20240315 + 34215.25},
        {"2024-03-15T09:30:00Z", k20240315 + 34200},
        {"2024-03-15T09:30:00+01:00", k20240315 + 34200 - 3600},
        {"2024-03-15 09:30:00 -0500", k20240315 + 34200 + 18000},
        {"2024-03-15T09:30+05", k20240315 + 34200 - 18000},
        {"2024-3-5", k20240315 - 10 * 86400},
        {"2024/03/15", k20240315},
        {"2024.03.15 23:59:59", k20240315 + 86399},
        {"  2024-03-15 ", k20240315},
        {"20240315", k20240315},
        {"20240315 16:00", k20240315 + 57600},
        {"15.03.2024", k20240315},
        {"15.03.2024 17:35:00", k20240315 + 63300},
        {"5.3.2024", k20240315 - 10 * 86400},
        {"03/15/2024", k20240315},  // 15 cannot be a month
        {"15/03/2024", k20240315},  // nor here
        {"3/15/2024 9:30:00 PM", k20240315 + 77400},
        {"3/15/2024 12:05 AM", k20240315 + 300},
        {"1710460800", k20240315},
        {"1710460800.5", k20240315 + 0.5},
        {"1710460800000", k20240315},
        {"2024-02-29", k20240315 - 15 * 86400},
        {"2000-02-29", 951782400},
        {"1969-12-31 23:00", -3600},
        {"15-Mar-2024", k20240315},
        {"15 March 2024 09:30", k20240315 + 34200},
        {"15-mar-24", k20240315},
        {"Mar 15, 2024", k20240315},
        {"Sept 1, 2023", k20240315 - 196 * 86400},
        {"March 15 2024 4:00 PM", k20240315 + 57600},
        {"03/15/24", k20240315},
        {"03/15/69", k20240315 - 55 * 365.0 * 86400 - 14 * 86400},  // the pivot: 69 is 1969
        {"03/15/68", k20240315 + 44 * 365.0 * 86400 + 11 * 86400},  // 68 is 2068
        {"15.03.24", k20240315},
        {"2000-03-01", 951868800},
        {"171046080", 171046080},  // nine digits: 1975
        {"1710460800000.0", k20240315},
        {"2024-03", k20240315 - 14 * 86400},
        {"2024/3", k20240315 - 14 * 86400},
        {"15. M\xC3\xA4rz 2024", k20240315},
        {"15. M\xC3\x84RZ 2024 09:30", k20240315 + 34200},
        {"15 mars 2024", k20240315},
        {"15 f\xC3\xA9vr. 2024", k20240315 - 29 * 86400},
        {"15 de marzo de 2024", k20240315},
        {"15-Mrz-2024", k20240315},
        {"15 Okt 2024", k20240315 + 214 * 86400},
        {"15 ao\xC3\xBBt 2024", k20240315 + 153 * 86400},
        {"15 dic 2024", k20240315 + 275 * 86400},
        {"15:59:55.888", 57595.888},
        {"9:30", 34200},
        {"1710460800000000000", k20240315},
    };
    for (const TimeCase &c : cases) {
        const TimestampColumn column = Learned({c.cell});
        // Stops at a cell that was not recognised, so its seconds are not compared.
        ASSERT_TRUE(column.IsTime()) << c.cell;
        EXPECT_EQ(column.Seconds(c.cell), c.seconds) << c.cell;
    }
}

// Where the header says dates, longer numbers are epochs in finer units, and Excel's day numbers take either mark.
TEST(Timestamps, NamedColumnsReadFinerEpochsAndDayNumbers) {
    // Sixteen digits are microseconds. Day 45366 is 19797 days after 1970-01-01, which is day
    // 25569, and the fraction .25 is a quarter of a day, 21600 seconds.
    const TimeCase cases[] = {
        {"1710460800000000", k20240315},   {"1710460800000000000", k20240315},
        {"1710460800000000.0", k20240315}, {"45366", k20240315},
        {"45366.25", k20240315 + 21600},   {"45366,25", k20240315 + 21600},
    };
    for (const TimeCase &c : cases) {
        // The flags change the reading: a column built without them takes the 16-digit
        // 1710460800000000 for no time at all.
        TimestampColumn column({false, true});
        column.Learn(c.cell);
        ASSERT_TRUE(column.IsTime()) << c.cell;
        EXPECT_EQ(column.Seconds(c.cell), c.seconds) << c.cell;
    }
}

// Near misses of the accepted forms. Impossible dates are refused rather than carried over into
// the next month, and 1900 and 2100 are not leap years, although 2000 is. Plain numbers such as
// 42.5 or 5400 stay numbers, and 2024.03 does too, while 2024-03 is a month. Text left over after
// a valid date refuses the cell.
TEST(Timestamps, CellsThatAreNotTimes) {
    for (const char *cell : {"",
                             "2024-02-30",
                             "2023-02-29",
                             "2024-13-01",
                             "2024-00-10",
                             "2024-03-15 24:00",
                             "2024-03-15 09:60",
                             "2024-03-15 13:00 PM",
                             "2024-03-15 09:30 XYZ",
                             "2024-03-15x",
                             "2024-03-15T",
                             "2100-02-29",
                             "1900-02-29",
                             "15.13.2024",
                             "20241301",
                             "12345678",
                             "1",
                             "42.5",
                             "5400",
                             "-1710460800",
                             "Mar 15",
                             "2024-13",
                             "2024.03",
                             "24-03-15",
                             "03-15-24",
                             "Mars 15, 2024",
                             "15-Jui-2024",
                             "1710460800.",
                             "12.5.3",
                             "1710460800000000",
                             "17104608000000000000",
                             "15. Marx 2024",
                             "25:00",
                             "12:5",
                             "2024-03-15 09:30+25:00"})
        EXPECT_FALSE(Learned({cell}).IsTime()) << "\"" << cell << "\"";
}

// Checks the calendar arithmetic against gmtime_r, which works in UTC, so the machine's time zone
// has no effect. The range starts before 1970 and so covers negative seconds.
TEST(Timestamps, AgreesWithTheCLibraryOnRandomDateTimes) {
    // The fixed seed repeats the same sequence on each run with the same library.
    std::mt19937_64 random(8);
    std::uniform_int_distribution<long long> anySecond(-2208988800LL, 7258118399LL);  // 1900 to 2199
    for (int i = 0; i < 20000; ++i) {
        const time_t seconds = static_cast<time_t>(anySecond(random));
        std::tm civil{};
        gmtime_r(&seconds, &civil);
        char iso[40], dotted[40], compact[40];
        std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S", &civil);
        std::strftime(dotted, sizeof dotted, "%d.%m.%Y %H:%M:%S", &civil);
        std::strftime(compact, sizeof compact, "%Y%m%d %H:%M:%S", &civil);
        // The field order of all three forms is fixed. A slashed date would not do here, since a
        // single 01/02/2024 can be read two ways.
        for (const char *cell : {iso, dotted, compact}) {
            const TimestampColumn column = Learned({cell});
            ASSERT_EQ(column.Seconds(cell), static_cast<double>(seconds)) << cell;
        }
    }
}

// An impossible date rules out a reading for the whole column; if both readings survive, the one
// that puts the rows in order wins. For 01/02, 02/01, 03/01 month first gives 2 January, 1
// February, 1 March, which ascends, while day first gives 1 February, 2 January, 3 January, which
// does not. If both are in order, the column is not taken as time at all.
TEST(Timestamps, TheColumnDecidesBetweenMonthFirstAndDayFirst) {
    struct Case {
        std::vector<std::string> cells;
        bool isTime;
        double firstSeconds;
    };
    // The two readings of 01/02/2024: 2 January and 1 February.
    constexpr double k20240102 = 1704153600, k20240201 = 1706745600;
    const Case cases[] = {
        {{"03/14/2024", "03/15/2024"}, true, k20240315 - 86400},        // a second field over 12: month first
        {{"01/03/2024", "15/03/2024"}, true, k20240315 - 14 * 86400},   // a first field over 12: day first
        {{"3-14-2024", "3-15-2024"}, true, k20240315 - 86400},          // the same with dashes
        {{"13/03/2024", "03/13/2024"}, false, 0},                       // both, in different rows
        {{"02/30/2024", "30/02/2024"}, false, 0},                       // no 30 February either way
        {{"01/02/2024", "01/03/2024", "01/04/2024"}, false, 0},         // both readings in order: undecided
        {{"01/02/2024", "02/01/2024", "03/01/2024"}, true, k20240102},  // only month first is in order
        {{"01/02/2024", "05/02/2024", "01/03/2024"}, true, k20240201},  // only day first is in order
    };
    for (const Case &c : cases) {
        const TimestampColumn column = Learned(c.cells);
        EXPECT_EQ(column.IsTime(), c.isTime) << c.cells.front() << ", " << c.cells.back();
        // The seconds show which reading was chosen; a column that is not time has none to
        // compare.
        if (c.isTime) {
            EXPECT_EQ(column.Seconds(c.cells.front()), c.firstSeconds) << c.cells.front();
        }
    }
}

// The separators and field order must stay the same down the column, but the time of day and the
// zone may come and go.
TEST(Timestamps, OneFormatForTheWholeColumn) {
    EXPECT_TRUE(Learned({"2024-03-15", "2024-03-15 12:00", "2024-03-16T00:00:00Z"}).IsTime());
    EXPECT_FALSE(Learned({"2024-03-15", "16.03.2024"}).IsTime());
    EXPECT_FALSE(Learned({"2024-03-15", "2024/03/16"}).IsTime());
    // A compact date and an epoch in seconds: both are bare digits, yet they count as different
    // formats.
    EXPECT_FALSE(Learned({"20240315", "1710547200"}).IsTime());
    EXPECT_FALSE(Learned({"2024-03-15", ""}).IsTime());
    // One unreadable cell is enough to refuse the column, even with good cells before and after
    // it.
    EXPECT_FALSE(Learned({"2024-03-15", "2024-03-16", "n/a", "2024-03-18"}).IsTime());
    // With no cells there is nothing to recognise, so an empty column is neither time nor in any
    // order.
    EXPECT_FALSE(Learned({}).IsTime());
    EXPECT_EQ(Learned({}).Order(), TimeOrder::Neither);

    const TimestampColumn dotted = Learned({"14.03.2024", "15.03.2024"});
    // Tested with isnan because NaN equals nothing, itself included.
    EXPECT_TRUE(std::isnan(dotted.Seconds("2024-03-15")));  // not in the learned format
    // The learned format also reads a cell that was not among those learned.
    EXPECT_EQ(dotted.Seconds("16.03.2024"), k20240315 + 86400);
}

// yfinance writes New York times with their offset: a chart shows them on
// that clock, 09:30 for the open, whatever the UTC instant.
TEST(Timestamps, TheFirstCellsZoneGivesTheClockOfTheFile) {
    const TimestampColumn newYork = Learned({"2024-03-15 09:30:00-04:00", "2024-03-15 09:31:00-04:00"});
    // Seconds stays the UTC instant: 09:30 at -04:00 is 13:30 UTC, 34200 + 14400. Adding
    // WrittenOffset, -14400, gives back the 09:30 of the file's own clock.
    EXPECT_EQ(newYork.Seconds("2024-03-15 09:30:00-04:00"), k20240315 + 34200 + 14400);
    EXPECT_EQ(newYork.WrittenOffset(), -14400);
    // The offset is in seconds, positive east of UTC: 5.5 hours are 19800.
    EXPECT_EQ(Learned({"2024-03-15T09:30+05:30"}).WrittenOffset(), 19800);
    EXPECT_EQ(Learned({"2024-03-15T09:30Z"}).WrittenOffset(), 0);
    // A cell without a zone gives 0 just as Z does, so 0 alone does not tell the two apart.
    EXPECT_EQ(Learned({"2024-03-15"}).WrittenOffset(), 0);
}

// Equal neighbours fit either direction, so the first unequal pair sets it and a later step the
// other way makes it Neither. A column without any unequal pair, such as a single row, counts as
// ascending. Instants are compared, not the written clock times.
TEST(Timestamps, OrderAllowsEqualNeighbours) {
    struct Case {
        std::vector<std::string> cells;
        TimeOrder order;
    };
    const Case cases[] = {
        {{"2024-03-15"}, TimeOrder::Ascending},
        {{"2024-03-15 09:30", "2024-03-15 09:31", "2024-03-18 09:30"}, TimeOrder::Ascending},
        {{"18.03.2024", "15.03.2024", "14.03.2024"}, TimeOrder::Descending},
        {{"20240318", "20240315", "20240314", "20240313"}, TimeOrder::Descending},
        {{"1710460800", "1710460860"}, TimeOrder::Ascending},
        {{"2024-03-15", "2024-03-15"}, TimeOrder::Ascending},  // a repeated day
        {{"2024-03-16", "2024-03-15", "2024-03-15", "2024-03-14"}, TimeOrder::Descending},
        {{"2024-03-14", "2024-03-16", "2024-03-15"}, TimeOrder::Neither},
        {{"2024-03-16", "2024-03-15", "2024-03-17"}, TimeOrder::Neither},
        {{"2024-03-15T10:00+01:00", "2024-03-15T09:30Z"}, TimeOrder::Ascending},  // 09:00 UTC, then 09:30
        {{"03/15/2024", "03/14/2024", "03/13/2024"}, TimeOrder::Descending},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Learned(c.cells).Order(), c.order) << c.cells.front() << " ... " << c.cells.back();
}

}  // namespace
