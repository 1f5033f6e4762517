// One cell of a date column read on its own: the fields as written, before
// the column decides how to read them (see TimestampColumn).
#ifndef TAVREL_PRICEFILE_TIME_CELL_H
#define TAVREL_PRICEFILE_TIME_CELL_H

#include <limits>
#include <string_view>

#include "CivilTime.h"
#include "Timestamps.h"

namespace pricefile {

constexpr double kNotATime = std::numeric_limits<double>::quiet_NaN();

// A cell as written: the date's fields in writing order and the time of day.
struct WrittenTime {
    DateShape shape = DateShape::None;
    char separator = 0;
    int yearDigits = 4;
    long long year = 0, first = 0, second = 0;  // first and second as they stand, before the column decides
    double secondsOfDay = 0;                    // as written
    double zoneOffset = 0;                      // seconds east of UTC
    double epoch = 0;                           // EpochSeconds and EpochMillis
};

// A date cell and the time-of-day cell beside it (when the column has one) as one written time.
bool ReadWrittenTime(std::string_view cell, std::string_view timeCell, bool timeColumn, bool excelSerial,
                     WrittenTime &time);

// Seconds since 1970 of a written date read with the month first or second;
// NaN if there is no such day.
inline double ToSeconds(const WrittenTime &time, bool monthFirst) {
    if (time.shape == DateShape::EpochSeconds || time.shape == DateShape::EpochMillis ||
        time.shape == DateShape::EpochMicros || time.shape == DateShape::EpochNanos ||
        time.shape == DateShape::ExcelSerial || time.shape == DateShape::TimeOfDay)
        return time.epoch;
    const long long month = monthFirst ? time.first : time.second, day = monthFirst ? time.second : time.first;
    if (time.year < 1 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(time.year, static_cast<unsigned>(month)))
        return kNotATime;
    return static_cast<double>(DaysFromCivil(time.year, static_cast<unsigned>(month), static_cast<unsigned>(day))) *
               kSecondsPerDay +
           time.secondsOfDay - time.zoneOffset;
}

// Which of a shape's fields comes first: the month for YearFirst, Compact
// and MonthNameFirst, the day for DayFirst and DayMonthName.
inline bool MonthFirst(DateShape shape) { return shape != DateShape::DayFirst && shape != DateShape::DayMonthName; }

}  // namespace pricefile

#endif
