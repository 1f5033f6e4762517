/*
 * Works out, cell by cell, whether a column holds dates in one format, which way a/b/YYYY is read
 * and whether each series rises or falls. Read() parses a cell without touching the column; Take()
 * holds it to the first cell's format and passes its seconds to Reading::See(), which keeps the
 * order flags. Cells must be learned in file order, since See() compares each time with the one
 * before. ChosenReading() settles the reading from those flags, and Order() and Seconds() rest on
 * it, so their answers can change until the last cell is learned.
 */
#include "Timestamps.h"

#include <cmath>

#include "CivilTime.h"
#include "TimeCell.h"

namespace pricefile {

namespace {

constexpr double kSecondsPerHour = 3600;
constexpr double kDaysBetweenClockChanges = 28;  // spring and autumn are months apart

double ClockOfDay(double seconds) {
    // fmod keeps the sign of its first argument, so a time before 1970 leaves a negative
    // remainder: -3600 becomes 82800, which is 23:00.
    const double day = std::fmod(seconds, kSecondsPerDay);
    return day < 0 ? day + kSecondsPerDay : day;
}

// From `later` back to `earlier` on a clock that repeats an hour: at most an
// hour, within one day's small hours, where clock changes happen.
bool RepeatedHour(double later, double earlier) {
    const double back = later - earlier;
    // A step from 02:59 back to 02:00 passes: it is 3540 seconds, and both clocks are within the
    // first four hours. From 00:10 back to 23:50 is only 1200 seconds but crosses midnight, so the
    // clock comparison refuses it.
    return back > 0 && back <= kSecondsPerHour && ClockOfDay(earlier) < ClockOfDay(later) &&
           ClockOfDay(later) <= 4 * kSecondsPerHour;
}

}  // namespace

void TimestampColumn::Reading::See(double seconds) {
    // A date that does not exist under this reading is no step and leaves last alone; Take() and
    // LearnAlike() rule the reading out by their own NaN checks.
    if (std::isnan(seconds)) return;
    if (started) {
        constexpr double kApart = kDaysBetweenClockChanges * kSecondsPerDay;
        if (ascending && seconds < last) {
            // A second step back within 28 days of the last tolerated one ends the rise for good,
            // since a false flag never comes back. lastRise starts at -1e300, so the first step
            // back is never too close. Equal times reach neither test and leave both flags as they
            // are.
            ascending = std::fabs(seconds - lastRise) > kApart && RepeatedHour(last, seconds);
            if (ascending) repeatRising = true, lastRise = seconds;
        }
        if (descending && seconds > last) {
            descending = std::fabs(seconds - lastFall) > kApart && RepeatedHour(seconds, last);
            if (descending) repeatFalling = true, lastFall = seconds;
        }
    }
    started = true;
    last = seconds;
}

TimestampColumn::ReadCell TimestampColumn::Read(Options options, std::string_view text, std::string_view timeCell) {
    ReadCell cell;
    WrittenTime time;
    if (!ReadWrittenTime(text, timeCell, options.timeColumn, options.excelSerial, time)) return cell;
    cell.read = true;
    cell.shape = time.shape, cell.separator = time.separator, cell.yearDigits = time.yearDigits;
    cell.zoneOffset = time.zoneOffset;
    cell.monthFirst = ToSeconds(time, MonthFirst(time.shape));
    if (time.shape == DateShape::YearLast) cell.dayFirst = ToSeconds(time, false);
    return cell;
}

// In both Learns' bodies, as it runs once a row.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
TimestampColumn::Take(const ReadCell &time, std::string_view text, std::string_view timeCell, size_t series,
                      long line) {
    // The first accepted cell sets the format for the whole column. Zone offsets are not compared,
    // so they may change from row to row.
    if (!time.read ||
        (count_ > 0 && (time.shape != shape_ || time.separator != separator_ || time.yearDigits != yearDigits_))) {
        consistent_ = false;
        badCell_ = std::string(text.substr(0, 64));
        if (options_.timeColumn) badCell_ += " " + std::string(timeCell.substr(0, 32));
        badLine_ = line;
        return;
    }
    if (count_++ == 0)
        shape_ = time.shape, separator_ = time.separator, yearDigits_ = time.yearDigits, zoneOffset_ = time.zoneOffset;
    // Series numbers may arrive with gaps: a series that has seen no cell keeps its initial flags
    // and counts as in order.
    if (series >= series_.size()) series_.resize(series + 1);
    SeriesOrder &order = series_[series];
    // One impossible date rules the reading out for every series: 13/02/2024 leaves only day
    // first.
    monthFirstPossible_ = monthFirstPossible_ && !std::isnan(time.monthFirst);
    order.monthFirst.See(time.monthFirst);
    if (shape_ == DateShape::YearLast) {
        dayFirstPossible_ = dayFirstPossible_ && !std::isnan(time.dayFirst);
        order.dayFirst.See(time.dayFirst);
    } else {
        dayFirstPossible_ = false;
    }
}

void TimestampColumn::Learn(std::string_view text, std::string_view timeCell, size_t series, long line) {
    if (!consistent_) return;
    Take(Read(options_, text, timeCell), text, timeCell, series, line);
}

void TimestampColumn::Learn(const ReadCell &time, std::string_view text, std::string_view timeCell, size_t series,
                            long line) {
    if (!consistent_) return;
    Take(time, text, timeCell, series, line);
}

void TimestampColumn::LearnAlike(const ReadCell &first, std::string_view text, std::string_view timeCell, long line,
                                 const double *monthFirst, const double *dayFirst, size_t count) {
    if (!consistent_ || count == 0) return;
    Take(first, text, timeCell, 0, line);
    if (!consistent_) return;  // and the others are not learned, as after any cell that fails
    // Take() has already counted and seen the first row, so the count grows by the rest and both
    // loops start at 1.
    count_ += count - 1;
    SeriesOrder &order = series_[0];
    for (size_t i = 1; i < count; ++i) {
        monthFirstPossible_ = monthFirstPossible_ && !std::isnan(monthFirst[i]);
        order.monthFirst.See(monthFirst[i]);
    }
    if (shape_ != DateShape::YearLast) return;  // dayFirstPossible_ is false already
    for (size_t i = 1; i < count; ++i) {
        dayFirstPossible_ = dayFirstPossible_ && !std::isnan(dayFirst[i]);
        order.dayFirst.See(dayFirst[i]);
    }
}

bool TimestampColumn::Possible(DateReading reading) const {
    return consistent_ && count_ > 0 && (reading == DateReading::MonthFirst ? monthFirstPossible_ : dayFirstPossible_);
}

// Both ways in order, one of them only with a repeated hour: the other way.
bool TimestampColumn::Ascending(DateReading reading, size_t series) const {
    const SeriesOrder &order = series_[series];
    const Reading &read = reading == DateReading::MonthFirst ? order.monthFirst : order.dayFirst;
    // 02:59 then 02:00, with nothing more, is both a fall and a rise with a repeated hour, and is
    // taken as falling. Times that are all equal count as rising.
    return read.ascending && !(read.descending && read.repeatRising);
}

bool TimestampColumn::Descending(DateReading reading, size_t series) const {
    const SeriesOrder &order = series_[series];
    // This holds for equal times too, so Ordered() and Order() ask Ascending() first.
    return (reading == DateReading::MonthFirst ? order.monthFirst : order.dayFirst).descending;
}

// Every series in order one way or the other under the reading.
bool TimestampColumn::Ordered(DateReading reading) const {
    for (size_t s = 0; s < series_.size(); ++s)
        if (!Ascending(reading, s) && !Descending(reading, s)) return false;
    return true;
}

// The reading of the column: the only possible one, or for a/b/YYYY where
// both are possible, the only one that is in order.
TimestampColumn::DateReading TimestampColumn::ChosenReading() const {
    const bool month = Possible(DateReading::MonthFirst), day = Possible(DateReading::DayFirst);
    if (month && day) {
        // Both in order or neither: the column does not say.
        if (Ordered(DateReading::MonthFirst) == Ordered(DateReading::DayFirst)) return DateReading::None;
        // 01/02/2024, 02/02/2024, 01/03/2024 goes up and down with the month first (2 January, 2
        // February, 3 January) but rises with the day first (1 February, 2 February, 1 March), so
        // day first is chosen.
        return Ordered(DateReading::MonthFirst) ? DateReading::MonthFirst : DateReading::DayFirst;
    }
    return month ? DateReading::MonthFirst : day ? DateReading::DayFirst : DateReading::None;
}

bool TimestampColumn::Readable() const { return Possible(DateReading::MonthFirst) || Possible(DateReading::DayFirst); }

// A column with one possible reading is time even when its rows are shuffled; Order() is then
// Neither.
bool TimestampColumn::IsTime() const { return ChosenReading() != DateReading::None; }

bool TimestampColumn::DayMonthUndecided() const {
    return Possible(DateReading::MonthFirst) && Possible(DateReading::DayFirst) && ChosenReading() == DateReading::None;
}

TimeOrder TimestampColumn::Order(size_t series) const {
    if (series >= series_.size()) return TimeOrder::Neither;
    auto order = [&](DateReading reading) {
        if (Ascending(reading, series)) return TimeOrder::Ascending;
        return Descending(reading, series) ? TimeOrder::Descending : TimeOrder::Neither;
    };
    const DateReading reading = ChosenReading();
    if (reading != DateReading::None) return order(reading);
    // 02/01/2024 then 01/02/2024 falls with the month first and rises with the day first, which
    // ends as Neither. 03/02/2024 then 04/02/2024 rises both ways, so it is Ascending although the
    // days stay unknown.
    if (DayMonthUndecided() && order(DateReading::MonthFirst) == order(DateReading::DayFirst))
        return order(DateReading::MonthFirst);
    return TimeOrder::Neither;
}

bool TimestampColumn::RepeatsAnHour(size_t series) const {
    const DateReading reading = ChosenReading();
    if (reading == DateReading::None || series >= series_.size()) return false;
    const SeriesOrder &order = series_[series];
    const Reading &read = reading == DateReading::MonthFirst ? order.monthFirst : order.dayFirst;
    return Order(series) == TimeOrder::Ascending ? read.repeatRising : read.repeatFalling;
}

std::string TimestampColumn::Problem() const {
    if (consistent_ && count_ > 0 && !Possible(DateReading::MonthFirst) && !Possible(DateReading::DayFirst))
        return "a date in it is no day of the calendar";
    if (DayMonthUndecided())
        return "its dates read with the day first or the month first, and the readings disagree on the order";
    if (badLine_ == 0) return "";
    // count_ takes in accepted cells only, so zero means the very first cell failed.
    return "\"" + badCell_ + "\" on line " + std::to_string(badLine_) +
           (count_ > 0 ? " is not written as the rows before it" : " is not a date tavrel reads");
}

double TimestampColumn::Seconds(std::string_view cell, std::string_view time) const {
    return SecondsOn(cell, time, false);
}

double TimestampColumn::ClockSeconds(std::string_view cell, std::string_view time) const {
    return SecondsOn(cell, time, true);
}

double TimestampColumn::SecondsOn(std::string_view text, std::string_view timeCell, bool ownClock) const {
    const DateReading reading = ChosenReading();
    if (reading == DateReading::None) return kNotATime;
    WrittenTime time;
    if (!ReadWrittenTime(text, timeCell, options_.timeColumn, options_.excelSerial, time) || time.shape != shape_ ||
        time.separator != separator_ || time.yearDigits != yearDigits_)
        return kNotATime;
    // ToSeconds() takes the zone offset off, so adding it back gives the clock as written:
    // 09:30+02:00 is 07:30 from Seconds() and 09:30 from ClockSeconds().
    return ToSeconds(time, reading == DateReading::MonthFirst ? MonthFirst(shape_) : false) +
           (ownClock ? time.zoneOffset : 0);
}

}  // namespace pricefile
