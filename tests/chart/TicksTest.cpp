// The chart's axis marks: number labels, calendar steps, sessions of
// intraday bars, and ticks thinned where their labels would meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinePoint.h"
#include "Ticks.h"
#include "TimeTicks.h"

namespace {

TEST(ChartLabels, CompactForHugeAndTinyNumbers) {
    // A label depends on the step between ticks as well as on the value.
    struct Case {
        double value, step;
        const char *label;
    };
    // The step sets the precision: by 0.05, 0.25 keeps two decimals and 1e-12 collapses to 0.00.
    // In exponent form it does so too: 1e-30 by 1e-31 needs one decimal, hence 1.0e-30, while 3e-9
    // by 1e-9 needs none.
    const Case cases[] = {
        {1500, 500, "1500"},
        {-300, 100, "-300"},
        {0.25, 0.05, "0.25"},
        {1e-12, 0.05, "0.00"},
        {0.00001234, 1e-8, "0.00001234"},
        {5.01e15, 1e13, "5.01e15"},
        {-2e20, 1e20, "-2e20"},
        {1e-30, 1e-31, "1.0e-30"},
        {1.5e9, 5e8, "1.5e9"},
        {0, 1e20, "0"},
        {999999999, 1, "999999999"},
        {3e-9, 1e-9, "3e-9"},
    };
    for (const Case &c : cases) EXPECT_EQ(chart::NumberLabel(c.value, c.step), c.label) << c.value << " by " << c.step;
}

TEST(ChartTicks, TimesGetCalendarStepsThatSuitTheSpan) {
    // Midnight UTC of that day in seconds since 1970; the cases add hours and days to it.
    constexpr double k20240315 = 1710460800;
    struct Case {
        const char *name;
        double from, to;
        // One context per label, blank where nothing new has to be said. An empty list means that
        // no tick has a context.
        std::vector<std::string> labels, contexts;
    };
    // The context names the larger unit, a day above clock times or a year above months, on the
    // first tick and again where it changes, as at Jan in the new year case. Ticks fall on round
    // calendar points: a range from 09:30 starts at 10:00, and its end at 16:00 still gets a tick.
    const Case cases[] = {
        {"a trading day",
         k20240315 + 9.5 * 3600,
         k20240315 + 16 * 3600,
         {"10:00", "11:00", "12:00", "13:00", "14:00", "15:00", "16:00"},
         {"2024-03-15", "", "", "", "", "", ""}},
        {"ten minutes",
         k20240315 + 60,
         k20240315 + 660,
         {"00:02", "00:04", "00:06", "00:08", "00:10"},
         {"2024-03-15", "", "", "", ""}},
        {"three days",
         k20240315,
         k20240315 + 2.5 * 86400,
         {"00:00", "12:00", "00:00", "12:00", "00:00", "12:00"},
         {"2024-03-15", "", "2024-03-16", "", "2024-03-17", ""}},
        {"a quarter",
         k20240315,
         k20240315 + 80 * 86400,
         {"Mar 15", "Apr 1", "Apr 15", "May 1", "May 15", "Jun 1"},
         {"2024", "", "", "", "", ""}},
        {"seven weeks, on Mondays",
         1710115200 + 86400,
         1710115200 + 50 * 86400,  // 2024-03-12 to 2024-04-30
         {"Mar 18", "Mar 25", "Apr 1", "Apr 8", "Apr 15", "Apr 22", "Apr 29"},
         {"2024", "", "", "", "", "", ""}},
        {"ending on the 15th",
         1709337600,
         1715731200,  // 2024-03-02 to 2024-05-15
         {"Mar 15", "Apr 1", "Apr 15", "May 1", "May 15"},
         {"2024", "", "", "", ""}},
        {"over new year",
         1696118400,
         1709251200,  // 2023-10-01 to 2024-03-01
         {"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"},
         {"2023", "", "", "2024", "", ""}},
        {"five years",
         1577836800,
         1735603200,  // 2020-01-01 to 2024-12-31
         {"Jan", "Jul", "Jan", "Jul", "Jan", "Jul", "Jan", "Jul", "Jan", "Jul"},
         {"2020", "", "2021", "", "2022", "", "2023", "", "2024", ""}},
        {"fifty years", 0, 1577836800, {"1970", "1980", "1990", "2000", "2010", "2020"}, {}},
        {"two centuries",
         -2208988800,
         4102444800,  // 1900 to 2100
         {"1900", "1950", "2000", "2050", "2100"},
         {}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> labels, contexts;
        for (const chart::Tick &tick : chart::TimeTicks({c.from, c.to}, 10)) {
            // Both ends count as inside the range.
            EXPECT_GE(tick.value, c.from) << c.name;
            EXPECT_LE(tick.value, c.to) << c.name;
            labels.push_back(tick.label);
            contexts.push_back(tick.context);
        }
        EXPECT_EQ(labels, c.labels) << c.name;
        // The blanks are counted from the labels actually produced, so a wrong number of ticks is
        // reported by the check above and not a second time here.
        EXPECT_EQ(contexts, c.contexts.empty() ? std::vector<std::string>(labels.size()) : c.contexts) << c.name;
    }
}

// Bars every `minutes` from `open` to `close` (minutes after midnight) on
// `days` days from 2024-03-11, a Monday, skipping weekends unless `everyDay`.
std::vector<chart::LinePoint> Bars(int days, int open, int close, int minutes, bool everyDay = false) {
    std::vector<chart::LinePoint> bars;
    for (int day = 0; day < days; ++day) {
        // Day 0 is a Monday, so remainders 5 and 6 are Saturday and Sunday.
        if (!everyDay && (day % 7 == 5 || day % 7 == 6)) continue;
        // No bar starts at the close itself: 570 to 960 by 5 minutes gives 390 / 5 = 78 bars.
        for (int minute = open; minute < close; minute += minutes)
            bars.push_back({bars.size(), 1710115200 + day * 86400.0 + minute * 60.0, 0});
    }
    return bars;
}

TEST(ChartTicks, IntradaySessionsAreDrawnEvenlyWithTheirOpensMarked) {
    // What counts is how much of the whole time has bars. Sessions of 6.5 hours fill about 27
    // percent of a day, and 14 hours on five days of seven about 42 percent. Daily bars leave long
    // gaps by the clock too, yet must not count as sessions, nor must a single session.
    EXPECT_TRUE(chart::MostlyWithoutBars(Bars(5, 570, 960, 1)));        // 09:30 to 16:00
    EXPECT_TRUE(chart::MostlyWithoutBars(Bars(60, 480, 1320, 15)));     // 08:00 to 22:00, weekends off
    EXPECT_FALSE(chart::MostlyWithoutBars(Bars(5, 0, 1440, 1, true)));  // around the clock
    EXPECT_FALSE(chart::MostlyWithoutBars(Bars(400, 0, 1, 1)));         // daily, weekends off
    EXPECT_FALSE(chart::MostlyWithoutBars(Bars(1, 570, 960, 5)));       // one session

    std::vector<std::string> labels, contexts;
    std::vector<double> rows;
    for (const chart::Tick &tick : chart::SessionTicks(Bars(3, 570, 960, 5), 12)) {
        labels.push_back(tick.label);
        contexts.push_back(tick.context);
        rows.push_back(tick.value);
    }
    // 78 bars a session: every two hours, and the bar of each open with its
    // day; 10:00 is too close to the open to be labelled too.
    EXPECT_EQ(labels, (std::vector<std::string>{"10:00", "12:00", "14:00", "09:30", "12:00", "14:00", "09:30", "12:00",
                                                "14:00"}));
    EXPECT_EQ(contexts, (std::vector<std::string>{"2024-03-11", "", "", "2024-03-12", "", "", "2024-03-13", "", ""}));
    // Values are row numbers, not times. In the first session 10:00 is 30 minutes after the open,
    // row 6, and 12:00 is row 30. The second opens at row 78, so its 12:00 is 78 + 30 = 108.
    EXPECT_EQ(rows, (std::vector<double>{6, 30, 54, 78, 108, 132, 156, 186, 210}));
}

TEST(ChartTicks, LongLabelsAreThinnedUntilTheyFit) {
    struct Case {
        const char *name;
        // Measured in label characters, as the spacing check below shows.
        double low, high, room;
        size_t ticks;
    };
    // The long range spans 273. Five ticks suit a step of 50, which on 144 characters puts them
    // about 26 apart, above the 18 that sixteen digits and a gap of two need. On 60 characters
    // that would be 11, so a step of 100, about 22 apart, leaves three.
    const Case cases[] = {
        {"short labels keep every tick", 0, 100, 144, 11},
        {"sixteen digits on a wide axis", 1234567890123456, 1234567890123729, 144, 5},
        {"sixteen digits on a narrow axis", 1234567890123456, 1234567890123729, 60, 3},
    };
    for (const Case &c : cases) {
        const std::vector<chart::Tick> ticks = chart::NumberTicksThatFit({c.low, c.high}, 10, c.room);
        EXPECT_EQ(ticks.size(), c.ticks) << c.name;
        for (size_t i = 1; i < ticks.size(); ++i) {
            // Scales the distance between neighbours from axis values to characters. Starting at
            // the second tick means that a list of one or none passes here, so the count above has
            // to catch it.
            const double apart = (ticks[i].value - ticks[i - 1].value) / (c.high - c.low) * c.room;
            EXPECT_GE(apart, static_cast<double>(ticks[i].label.size()) + 2) << c.name << ": " << ticks[i].label;
        }
    }
}

}  // namespace
