// A column of dates or date-times, in the formats exports use, recognised
// over the whole column, and the order of each series in it.
#ifndef TAVREL_PRICEFILE_TIMESTAMPS_H
#define TAVREL_PRICEFILE_TIMESTAMPS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pricefile {

enum class TimeOrder { Ascending, Descending, Neither };

// How the cells of a column write their dates.
enum class DateShape {
    None,            // not a date
    YearFirst,       // 2024-03-15, 2024/03/15, 2024.03.15
    DayFirst,        // 15.03.2024, 15.03.24
    YearLast,        // 03/15/2024 or 15/03/2024, 02/27/24: the column decides
    Compact,         // 20240315
    DayMonthName,    // 03-Apr-2024, 3 Apr 2024, 22. März 2024, 22 mars 2024, 22 de marzo de 2024
    MonthNameFirst,  // Apr 19, 2024, April 19 2024 (English names only)
    EpochSeconds,    // 1710460800, 1710460800.25, 9 or 10 digits
    EpochMillis,     // 1710460800000, 1710460800000.0
    EpochMicros,     // 1710460800000000, only where the header says dates
    EpochNanos,      // 1710460800000000000
    ExcelSerial,     // 45366, 45366.5, 45366,5: days since 1899-12-30, only where the header says Date
    YearMonth,       // 2024-03, 2024/03: the month's first day
    TimeOfDay,       // 15:59:55.888: a column of times of one day
};

// Whether a shape is a number a price column could hold too (an epoch, YYYYMMDD, a day number).
bool IsNumberShape(DateShape shape);

// Two-digit years are read as POSIX strptime's %y reads them: 69 to 99 are
// 1969 to 1999, 00 to 68 are 2000 to 2068.
constexpr long long kTwoDigitYearPivot = 69;

// Time-of-day cells of a column of their own: HH:MM[:SS[.fff]] [AM|PM] or
// HHMMSS; seconds since midnight, or NaN.
double SecondsOfDay(std::string_view cell);

// Learns from a column's cells, seen in file order, whether they hold dates
// or date-times (and in which format), and converts them. Each date may
// carry a time of day (` ` or `T`, HH:MM[:SS[.fff]], AM/PM) and a zone (`Z`,
// +HH:MM, -HHMM), or take it from a time column beside it; a time without a
// zone is read as UTC. The cells may belong to several series (one per
// symbol), each with its own order; equal neighbours are in order. O(1)
// memory a series.
class TimestampColumn {
public:
    struct Options {
        bool timeColumn = false;  // Learn and Seconds are given a time-of-day cell too
        // The header says dates: five-digit numbers are Excel's day numbers, and
        // 15- or 16-digit ones epochs in microseconds (elsewhere they may be ids).
        bool excelSerial = false;
    };
    TimestampColumn() = default;
    explicit TimestampColumn(Options options) : options_(options) {}

    // Every data cell of the column, in file order; `line` for messages.
    void Learn(std::string_view cell, std::string_view time = {}, size_t series = 0, long line = 0);
    // What learning a cell reads of it on its own, on any thread; learned in
    // file order, the same as Learn(cell, time, series, line).
    struct ReadCell {
        bool read = false;
        DateShape shape = DateShape::None;
        char separator = 0;
        int yearDigits = 0;
        double zoneOffset = 0, monthFirst = 0, dayFirst = 0;
    };
    static ReadCell Read(Options options, std::string_view cell, std::string_view time = {});
    void Learn(const ReadCell &read, std::string_view cell, std::string_view time, size_t series, long line);
    // The cells of `count` rows of series 0 in file order, the first read as
    // `first` (its text `cell` and `time`, on `line`), each other one read
    // in the first's format (or the first unread), only their readings
    // given; the same as learning them one by one.
    void LearnAlike(const ReadCell &first, std::string_view cell, std::string_view time, long line,
                    const double *monthFirst, const double *dayFirst, size_t count);
    bool IsTime() const;  // all learned cells are times in one format, read one way
    // The order of a series' times: under the chosen reading, or, when day
    // and month cannot be told apart, under both readings if they agree.
    TimeOrder Order(size_t series = 0) const;
    bool DayMonthUndecided() const;  // both readings possible: no chart axis from them
    // The series is in order once an hour that a change from summer time
    // repeats (a step back of at most an hour in the small hours) is allowed.
    bool RepeatsAnHour(size_t series = 0) const;
    bool AnyRead() const { return count_ > 0; }  // the first cell at least was a time
    bool Readable() const;                       // all cells so far are times in one format
    DateShape Shape() const { return shape_; }
    // Why the column is not times: the first cell that could not be read.
    std::string Problem() const;
    // Seconds since 1970 UTC, after learning; IsTime() only (NaN for a cell
    // not in the learned format).
    double Seconds(std::string_view cell, std::string_view time = {}) const;
    // The time the cell shows on its own clock, its zone's offset added to
    // Seconds(): what a chart labels, also where the offset changes (daylight
    // saving time) within the column.
    double ClockSeconds(std::string_view cell, std::string_view time = {}) const;
    // The first cell's zone in seconds east of UTC (0 if it names none).
    double WrittenOffset() const { return zoneOffset_; }

private:
    void Take(const ReadCell &read, std::string_view cell, std::string_view time, size_t series, long line);
    double SecondsOn(std::string_view cell, std::string_view time, bool ownClock) const;
    // A way of reading the column's cells: for a/b/YYYY, month first or day
    // first; every other shape has one.
    struct Reading {
        bool started = false, ascending = true, descending = true;
        bool repeatRising = false, repeatFalling = false;  // an hour repeated at a clock change, either way
        double last = 0;
        double lastRise = -1e300, lastFall = -1e300;  // when the last repeat began, either way
        void See(double seconds);
    };
    struct SeriesOrder {
        Reading monthFirst, dayFirst;  // dayFirst is used for YearLast only
    };
    // For a/b/YYYY either; every other shape is read as MonthFirst.
    enum class DateReading { MonthFirst, DayFirst, None };
    DateReading ChosenReading() const;  // None: the column does not say
    bool Possible(DateReading reading) const;
    bool Ordered(DateReading reading) const;
    bool Ascending(DateReading reading, size_t series) const;
    bool Descending(DateReading reading, size_t series) const;

    Options options_;
    DateShape shape_ = DateShape::None;
    char separator_ = 0;
    int yearDigits_ = 0;
    bool consistent_ = true;
    double zoneOffset_ = 0;
    size_t count_ = 0;
    std::string badCell_;
    long badLine_ = 0;
    bool monthFirstPossible_ = true, dayFirstPossible_ = true;
    std::vector<SeriesOrder> series_;
};

}  // namespace pricefile

#endif
