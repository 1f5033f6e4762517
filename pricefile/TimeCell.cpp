#include "TimeCell.h"

#include <cmath>
#include <limits>

#include "AsciiText.h"
#include "CivilTime.h"
#include "Numbers.h"

namespace pricefile {
namespace {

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

// Whole seconds since 1970 (9 or 10 digits, from 1973 to 2286), or whole
// milliseconds (12 or 13), microseconds (15 or 16) or nanoseconds (18 or 19),
// each with an optional fraction (`.0` as databases write them), once the
// cell's first digits are read.
bool ReadEpoch(Cursor &cell, long long whole, size_t digits, WrittenTime &time) {
    static const struct {
        size_t digits;
        DateShape shape;
        double perSecond;
    } kUnits[] = {{10, DateShape::EpochSeconds, 1},
                  {13, DateShape::EpochMillis, 1e3},
                  {16, DateShape::EpochMicros, 1e6},
                  {19, DateShape::EpochNanos, 1e9}};
    for (const auto &unit : kUnits) {
        if (digits != unit.digits && digits + 1 != unit.digits) continue;
        double fraction = 0;
        if (cell.Take('.') && !ReadFraction(cell, fraction)) return false;
        if (!cell.AtEnd()) return false;
        time.shape = unit.shape;
        time.epoch = (static_cast<double>(whole) + fraction) / unit.perSecond;
        return true;
    }
    return false;
}

// A letter of a month's name: ASCII, or a byte of a UTF-8 letter (März, févr, août).
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameByte(char c) { return IsLetter(c) || static_cast<unsigned char>(c) >= 0x80; }

// A month's name, in full or cut short to at least three letters where that
// names one month only, any case: English, and with `local` German, French
// and Spanish too. 1 to 12, or 0.
long long ReadMonthName(Cursor &cell, bool local) {
    static const char *const kEnglish[] = {"january", "february", "march",     "april",   "may",      "june",
                                           "july",    "august",   "september", "october", "november", "december"};
    static const struct {
        const char *name;
        long long month;
    } kLocal[] = {
        {"januar", 1},
        {"februar", 2},
        {"m\xC3\xA4rz", 3},
        {"mrz", 3},
        {"mai", 5},
        {"juni", 6},
        {"juli", 7},
        {"oktober", 10},
        {"dezember", 12},
        {"janvier", 1},
        {"f\xC3\xA9vrier", 2},
        {"mars", 3},
        {"avril", 4},
        {"juin", 6},
        {"juillet", 7},
        {"ao\xC3\xBBt", 8},
        {"septembre", 9},
        {"octobre", 10},
        {"novembre", 11},
        {"d\xC3\xA9"
         "cembre",
         12},
        {"enero", 1},
        {"febrero", 2},
        {"marzo", 3},
        {"abril", 4},
        {"mayo", 5},
        {"junio", 6},
        {"julio", 7},
        {"agosto", 8},
        {"septiembre", 9},
        {"setiembre", 9},
        {"octubre", 10},
        {"noviembre", 11},
        {"diciembre", 12},
    };
    const size_t start = cell.at;
    std::string word;
    while (IsNameByte(cell.Peek())) {
        char c = cell.text[cell.at++];
        if (IsLetter(c)) c = static_cast<char>(c | 0x20);
        // The capitals of Latin-1 (Ä, É, Û) to their small letters.
        else if (!word.empty() && word.back() == '\xC3' && static_cast<unsigned char>(c) >= 0x80 &&
                 static_cast<unsigned char>(c) <= 0x9E)
            c = static_cast<char>(c + 0x20);
        word += c;
    }
    long long found = 0;
    auto consider = [&](std::string_view name, long long month) {
        if (word.size() < 3 || word.size() > name.size() || name.substr(0, word.size()) != word) return true;
        if (found != 0 && found != month) return false;  // the letters fit two months
        found = month;
        return true;
    };
    bool one = true;
    for (long long m = 0; m < 12; ++m) one = consider(kEnglish[m], m + 1) && one;
    if (local)
        for (const auto &name : kLocal) one = consider(name.name, name.month) && one;
    if (found != 0 && one) return found;
    cell.at = start;
    return 0;
}

// A year of four digits, or of two read with the pivot.
bool ReadYear(Cursor &cell, long long &year, int &digits) {
    const size_t count = cell.Digits(year, 4);
    if (IsDigit(cell.Peek()) || (count != 4 && count != 2)) return false;
    digits = static_cast<int>(count);
    if (count == 2) year += year < kTwoDigitYearPivot ? 2000 : 1900;
    return true;
}

// Apr 19, 2024 or April 19 2024, with an optional time of day.
bool ReadMonthNameFirst(Cursor &cell, WrittenTime &time) {
    const long long month = ReadMonthName(cell, false);
    if (month == 0 || (!cell.Take('.') && cell.Peek() != ' ')) return false;
    cell.SkipSpaces();
    long long day;
    const size_t dayDigits = cell.Digits(day);
    if (dayDigits < 1 || dayDigits > 2) return false;
    cell.Take(',');
    if (cell.Peek() != ' ') return false;
    cell.SkipSpaces();
    if (!ReadYear(cell, time.year, time.yearDigits)) return false;
    cell.Take(',');
    if (!ReadTimeOfDay(cell, time.secondsOfDay, time.zoneOffset)) return false;
    time.shape = DateShape::MonthNameFirst;
    time.first = month, time.second = day, time.separator = ' ';
    return true;
}

// Whole days since 1899-12-30 with an optional fraction of a day (after
// either decimal mark), as Excel stores a date: five digits, from 1927 to 2173.
bool ReadExcelSerial(Cursor &cell, long long whole, WrittenTime &time) {
    double fraction = 0;
    if ((cell.Take('.') || cell.Take(',')) && !ReadFraction(cell, fraction)) return false;
    if (!cell.AtEnd()) return false;
    time.shape = DateShape::ExcelSerial;
    time.epoch = (static_cast<double>(whole - 25569) + fraction) * kSecondsPerDay;
    return true;
}

// The cell's shape and fields; false if it is no date. Dates are checked
// only as far as they can be without knowing the column's reading.
bool ReadDate(std::string_view text, WrittenTime &time, bool excelSerial) {
    text = Trimmed(text);
    Cursor cell{text};
    if (IsLetter(cell.Peek())) return ReadMonthNameFirst(cell, time);
    long long a, b, c;
    const size_t aDigits = cell.Digits(a, 19);
    if (aDigits >= 9)
        return !IsDigit(cell.Peek()) && (aDigits <= 13 || aDigits >= 18 || excelSerial) &&
               ReadEpoch(cell, a, aDigits, time);
    if (aDigits >= 1 && aDigits <= 2 && cell.Peek() == ':') {  // 15:59:55.888
        const double seconds = SecondsOfDay(text);
        if (std::isnan(seconds)) return false;
        time.shape = DateShape::TimeOfDay;
        time.epoch = seconds;
        return true;
    }
    if (aDigits == 5 && excelSerial) return ReadExcelSerial(cell, a, time);
    if (aDigits == 8) {  // YYYYMMDD
        if (!ReadTimeOfDay(cell, time.secondsOfDay, time.zoneOffset)) return false;
        time.shape = DateShape::Compact;
        time.year = a / 10000, time.first = a / 100 % 100, time.second = a % 100;
        if (time.year < 1800 || time.year > 2199) return false;
        return true;
    }
    const char separator = cell.Peek();
    if (separator != '-' && separator != '/' && separator != '.' && separator != ' ') return false;
    ++cell.at;
    // 03-Apr-2024, 3 Apr 2024, and in words: 22. März 2024, 22 févr. 2024, 22 de marzo de 2024.
    const bool words = separator == ' ' || (separator == '.' && cell.Peek() == ' ');
    if (words) {
        cell.SkipSpaces();
        cell.TakeWord("de ");
    }
    if (aDigits >= 1 && aDigits <= 2 && IsNameByte(cell.Peek())) {
        const long long month = ReadMonthName(cell, true);
        if (month == 0) return false;
        if (words) {
            cell.Take('.');
            if (cell.Peek() != ' ') return false;
            cell.SkipSpaces();
            cell.TakeWord("de ");
        } else if (!cell.Take(separator)) {
            return false;
        }
        if (!ReadYear(cell, time.year, time.yearDigits) || !ReadTimeOfDay(cell, time.secondsOfDay, time.zoneOffset))
            return false;
        time.shape = DateShape::DayMonthName;
        time.first = a, time.second = month, time.separator = words ? ' ' : separator;
        return true;
    }
    if (words) return false;
    const size_t bDigits = cell.Digits(b);
    if (aDigits == 4 && bDigits >= 1 && bDigits <= 2 && cell.AtEnd() && separator != '.') {  // 2024-03: a month
        time.shape = DateShape::YearMonth;
        time.year = a, time.first = b, time.second = 1, time.separator = separator;
        return true;
    }
    if (!cell.Take(separator)) return false;
    const size_t cStart = cell.at;
    const size_t cDigits = cell.Digits(c);
    if (!ReadTimeOfDay(cell, time.secondsOfDay, time.zoneOffset)) return false;
    const bool shortFields = aDigits >= 1 && aDigits <= 2 && bDigits >= 1 && bDigits <= 2;
    if (aDigits == 4 && bDigits >= 1 && bDigits <= 2 && cDigits >= 1 && cDigits <= 2) {
        time.shape = DateShape::YearFirst;
        time.year = a, time.first = b, time.second = c;
    } else if (shortFields && (cDigits == 4 || (cDigits == 2 && separator != '-'))) {  // 24-03-15 may be year first
        time.shape = separator == '.' ? DateShape::DayFirst : DateShape::YearLast;
        Cursor year{text, cStart};
        if (!ReadYear(year, time.year, time.yearDigits)) return false;
        time.first = a, time.second = b;
    } else {
        return false;
    }
    time.separator = separator;
    return true;
}

}  // namespace

bool IsNumberShape(DateShape shape) {
    return shape == DateShape::EpochSeconds || shape == DateShape::EpochMillis || shape == DateShape::EpochMicros ||
           shape == DateShape::EpochNanos || shape == DateShape::Compact || shape == DateShape::ExcelSerial;
}

double SecondsOfDay(std::string_view text) {
    text = Trimmed(text);
    Cursor cell{text};
    long long digits;
    if (cell.Digits(digits) == 6 && cell.AtEnd()) {  // HHMMSS
        const long long hours = digits / 10000, minutes = digits / 100 % 100, seconds = digits % 100;
        if (hours > 23 || minutes > 59 || seconds > 60) return kNotATime;
        return static_cast<double>(hours * 3600 + minutes * 60 + seconds);
    }
    std::string withSpace = " " + std::string(text);
    Cursor time{withSpace};
    double seconds, offset;
    if (!ReadTimeOfDay(time, seconds, offset) || offset != 0 || withSpace.find_first_not_of(' ') == std::string::npos)
        return kNotATime;
    return seconds;
}

bool ReadWrittenTime(std::string_view cell, std::string_view timeCell, bool timeColumn, bool excelSerial,
                     WrittenTime &time) {
    if (!ReadDate(cell, time, excelSerial)) return false;
    if (!timeColumn) return true;
    const double seconds = SecondsOfDay(timeCell);
    if (std::isnan(seconds) || time.secondsOfDay != 0) return false;
    time.secondsOfDay = seconds;
    return true;
}

}  // namespace pricefile
