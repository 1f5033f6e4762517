#include "Timestamps.h"

#include <cmath>
#include <limits>

#include "CivilTime.h"

namespace pricefile {
namespace {

constexpr double kNotATime = std::numeric_limits<double>::quiet_NaN();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a cell from left to right.
struct Cursor {
    std::string_view text;
    size_t at = 0;

    bool AtEnd() const { return at == text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[at]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++at;
        return true;
    }
    bool TakeWord(std::string_view word) {
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }
    void SkipSpaces() {
        while (Peek() == ' ') ++at;
    }
    // A run of digits, its length and value; no more than `most` of them.
    size_t Digits(long long &value, size_t most = 18) {
        const size_t start = at;
        value = 0;
        while (IsDigit(Peek()) && at - start < most) value = value * 10 + (text[at++] - '0');
        return at - start;
    }
};

// A cell as written: the date's fields in writing order and the time of day.
struct WrittenTime {
    DateShape shape = DateShape::None;
    char separator = 0;
    long long year = 0, first = 0, second = 0;  // first and second as they stand, before the column decides
    double secondsOfDay = 0;                     // as written
    double zoneOffset = 0;                       // seconds east of UTC
    double epoch = 0;                            // EpochSeconds and EpochMillis
};

// The digits after a decimal point as a fraction; false if there are none.
bool ReadFraction(Cursor &cell, double &fraction) {
    long long digits;
    const size_t count = cell.Digits(digits);
    while (IsDigit(cell.Peek())) ++cell.at;  // beyond what a double holds
    fraction = static_cast<double>(digits) / std::pow(10.0, static_cast<double>(count));
    return count > 0;
}

// Z, +HH, +HHMM or +HH:MM; seconds east of UTC.
bool ReadZone(Cursor &cell, double &offset) {
    if (cell.Take('Z') || cell.TakeWord("UTC") || cell.TakeWord("GMT")) return true;
    const char sign = cell.Peek();
    if (sign != '+' && sign != '-') return false;
    ++cell.at;
    long long hours, minutes = 0;
    if (cell.Digits(hours, 2) != 2) return false;
    const bool colon = cell.Take(':');
    if ((colon || IsDigit(cell.Peek())) && cell.Digits(minutes, 2) != 2) return false;
    if (hours > 18 || minutes > 59) return false;
    offset = (sign == '-' ? -1 : 1) * static_cast<double>(hours * 3600 + minutes * 60);
    return true;
}

// An optional time of day after the date: ` ` or `T`, H:MM or HH:MM, :SS,
// .fraction, AM/PM, zone. False if something else follows the date.
bool ReadTimeOfDay(Cursor &cell, double &seconds, double &offset) {
    seconds = offset = 0;
    if (cell.AtEnd()) return true;
    if (!cell.Take('T')) {
        if (cell.Peek() != ' ') return false;
        cell.SkipSpaces();
    }
    long long hours, minutes, wholeSeconds = 0;
    const size_t hourDigits = cell.Digits(hours);
    if (hourDigits < 1 || hourDigits > 2 || !cell.Take(':') || cell.Digits(minutes) != 2) return false;
    double fraction = 0;
    if (cell.Take(':')) {
        if (cell.Digits(wholeSeconds) != 2) return false;
        if (cell.Take('.') && !ReadFraction(cell, fraction)) return false;
    }
    cell.SkipSpaces();
    if (cell.TakeWord("AM") || cell.TakeWord("am")) {
        if (hours < 1 || hours > 12) return false;
        hours %= 12;
    } else if (cell.TakeWord("PM") || cell.TakeWord("pm")) {
        if (hours < 1 || hours > 12) return false;
        hours = hours % 12 + 12;
    }
    if (hours > 23 || minutes > 59 || wholeSeconds > 60) return false;
    cell.SkipSpaces();
    if (!cell.AtEnd() && !ReadZone(cell, offset)) return false;
    seconds = static_cast<double>(hours * 3600 + minutes * 60 + wholeSeconds) + fraction;
    return cell.AtEnd();
}

// Whole seconds since 1970, with an optional fraction (9 or 10 digits, from
// 1973 to 2286), or whole milliseconds (12 or 13 digits), once the cell's
// first digits are read.
bool ReadEpoch(Cursor &cell, long long whole, size_t digits, WrittenTime &time) {
    const bool seconds = digits >= 9 && digits <= 10;
    if (!seconds && !(digits >= 12 && digits <= 13)) return false;
    double fraction = 0;
    if (seconds && cell.Take('.') && !ReadFraction(cell, fraction)) return false;
    if (!cell.AtEnd()) return false;
    time.shape = seconds ? DateShape::EpochSeconds : DateShape::EpochMillis;
    time.epoch = seconds ? static_cast<double>(whole) + fraction : static_cast<double>(whole) / 1000;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The cell's shape and fields; false if it is no date. Dates are checked
// only as far as they can be without knowing the column's reading.
bool Read(std::string_view text, WrittenTime &time) {
    text = Trimmed(text);
    Cursor cell{text};
    long long a, b, c;
    const size_t aDigits = cell.Digits(a);
    if (aDigits >= 9) return ReadEpoch(cell, a, aDigits, time);
    if (aDigits == 8) {  // YYYYMMDD
        if (!ReadTimeOfDay(cell, time.secondsOfDay, time.zoneOffset)) return false;
        time.shape = DateShape::Compact;
        time.year = a / 10000, time.first = a / 100 % 100, time.second = a % 100;
        if (time.year < 1800 || time.year > 2199) return false;
        return true;
    }
    const char separator = cell.Peek();
    if (separator != '-' && separator != '/' && separator != '.') return false;
    ++cell.at;
    const size_t bDigits = cell.Digits(b);
    if (!cell.Take(separator)) return false;
    const size_t cDigits = cell.Digits(c);
    if (!ReadTimeOfDay(cell, time.secondsOfDay, time.zoneOffset)) return false;
    const bool shortFields = aDigits >= 1 && aDigits <= 2 && bDigits >= 1 && bDigits <= 2;
    if (aDigits == 4 && bDigits >= 1 && bDigits <= 2 && cDigits >= 1 && cDigits <= 2) {
        time.shape = DateShape::YearFirst;
        time.year = a, time.first = b, time.second = c;
    } else if (shortFields && cDigits == 4) {
        time.shape = separator == '.' ? DateShape::DayFirst : DateShape::YearLast;
        time.year = c, time.first = a, time.second = b;
    } else {
        return false;
    }
    time.separator = separator;
    return true;
}

// Seconds since 1970 of a written date read with the month first or second;
// NaN if there is no such day.
double ToSeconds(const WrittenTime &time, bool monthFirst) {
    if (time.shape == DateShape::EpochSeconds || time.shape == DateShape::EpochMillis) return time.epoch;
    const long long month = monthFirst ? time.first : time.second, day = monthFirst ? time.second : time.first;
    if (time.year < 1 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(time.year, static_cast<unsigned>(month)))
        return kNotATime;
    return static_cast<double>(DaysFromCivil(time.year, static_cast<unsigned>(month), static_cast<unsigned>(day))) *
               kSecondsPerDay +
           time.secondsOfDay - time.zoneOffset;
}

// Which of a shape's fields comes first: the month for YearFirst and
// Compact, the day for DayFirst.
bool MonthFirst(DateShape shape) { return shape != DateShape::DayFirst; }

}  // namespace

void TimestampColumn::Reading::See(double seconds) {
    if (std::isnan(seconds)) {
        possible = false;
        return;
    }
    ascending = ascending && seconds > last;
    descending = descending && seconds < last;
    last = seconds;
}

void TimestampColumn::Learn(std::string_view text) {
    if (!consistent_) return;
    WrittenTime time;
    if (!Read(text, time) || (count_ > 0 && (time.shape != shape_ || time.separator != separator_))) {
        consistent_ = false;
        return;
    }
    if (count_ == 0) {
        shape_ = time.shape, separator_ = time.separator, zoneOffset_ = time.zoneOffset;
        monthFirst_.last = dayFirst_.last = 0;
    }
    const bool first = count_++ == 0;
    auto see = [&](Reading &reading, bool monthFirst) {
        const double seconds = ToSeconds(time, monthFirst);
        if (first && !std::isnan(seconds)) {
            reading.last = seconds;
            return;
        }
        reading.See(seconds);
    };
    see(monthFirst_, MonthFirst(shape_));
    if (shape_ == DateShape::YearLast) see(dayFirst_, false);
}

// The reading of the column: the only possible one, or for a/b/YYYY where
// both are possible, the only one that is in order.
const TimestampColumn::Reading *TimestampColumn::Chosen() const {
    if (!consistent_ || count_ == 0) return nullptr;
    const Reading *month = monthFirst_.possible ? &monthFirst_ : nullptr;
    if (shape_ != DateShape::YearLast) return month;
    const Reading *day = dayFirst_.possible ? &dayFirst_ : nullptr;
    if (month && day) {
        auto ordered = [](const Reading *r) { return r->ascending || r->descending; };
        if (ordered(month) == ordered(day)) return nullptr;  // the column does not say
        return ordered(month) ? month : day;
    }
    return month ? month : day;
}

bool TimestampColumn::IsTime() const { return Chosen() != nullptr; }

TimeOrder TimestampColumn::Order() const {
    const Reading *reading = Chosen();
    if (!reading) return TimeOrder::Neither;
    if (reading->ascending) return TimeOrder::Ascending;
    return reading->descending ? TimeOrder::Descending : TimeOrder::Neither;
}

double TimestampColumn::Seconds(std::string_view text, bool onOwnClock) const {
    const Reading *reading = Chosen();
    if (!reading) return kNotATime;
    WrittenTime time;
    if (!Read(text, time) || time.shape != shape_ || time.separator != separator_) return kNotATime;
    return ToSeconds(time, reading == &monthFirst_ ? MonthFirst(shape_) : false) + (onOwnClock ? time.zoneOffset : 0);
}

double TimestampColumn::Seconds(std::string_view cell) const { return Seconds(cell, false); }

double TimestampColumn::ClockSeconds(std::string_view cell) const { return Seconds(cell, true); }

}  // namespace pricefile
