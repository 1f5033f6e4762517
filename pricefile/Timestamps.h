// The first column as points in time: dates and date-times in the formats
// exports use, recognised over the whole column, and their order.
#ifndef TAVREL_PRICEFILE_TIMESTAMPS_H
#define TAVREL_PRICEFILE_TIMESTAMPS_H

#include <cstddef>
#include <string_view>

namespace pricefile {

enum class TimeOrder { Ascending, Descending, Neither };

// How the cells of a column write their dates.
enum class DateShape {
    None,         // not a date
    YearFirst,    // 2024-03-15, 2024/03/15, 2024.03.15
    DayFirst,     // 15.03.2024
    YearLast,     // 03/15/2024 or 15/03/2024, 03-15-2024 or 15-03-2024: the column decides
    Compact,      // 20240315
    EpochSeconds, // 1710460800, 1710460800.25
    EpochMillis,  // 1710460800000
};

// Learns from the first column's cells, seen in file order, whether they hold
// dates or date-times (and in which format), and converts them. Each date may
// carry a time of day (` ` or `T`, HH:MM[:SS[.fff]], AM/PM) and a zone (`Z`,
// +HH:MM, -HHMM); a time without a zone is read as UTC. O(1) memory.
class TimestampColumn {
public:
    void Learn(std::string_view cell);           // every data cell of the first column, in file order
    bool IsTime() const;                         // all learned cells are times in one format
    TimeOrder Order() const;                     // order of the learned times (strict)
    double Seconds(std::string_view cell) const; // seconds since 1970 UTC, after learning; IsTime() only
                                                 // (NaN for a cell not in the learned format)
    // The time the cell shows on its own clock, its zone's offset added to
    // Seconds(): what a chart labels, also where the offset changes (daylight
    // saving time) within the column.
    double ClockSeconds(std::string_view cell) const;
    // The first cell's zone in seconds east of UTC (0 if it names none).
    double WrittenOffset() const { return zoneOffset_; }

private:
    double Seconds(std::string_view cell, bool onOwnClock) const;

    // A way of reading the column's cells: for a/b/YYYY, month first or day
    // first; every other shape has one.
    struct Reading {
        bool possible = true;
        bool ascending = true, descending = true;
        double last = 0;
        void See(double seconds);
    };
    const Reading *Chosen() const;

    DateShape shape_ = DateShape::None;
    char separator_ = 0;
    bool consistent_ = true;
    double zoneOffset_ = 0;
    size_t count_ = 0;
    Reading monthFirst_, dayFirst_;  // dayFirst_ is used for YearLast only
};

}  // namespace pricefile

#endif
