/*
 * Picks round tick positions for an axis and labels them, for plain numbers and for times in
 * seconds since 1970. NumberTicks takes 1, 2 or 5 times a power of ten near the wanted count,
 * while TimeTicks climbs from one second to many years until the range fits, then hands over to
 * SecondSteps, MonthSteps or YearSteps. Positions are computed afresh from a step index instead of
 * being added up, so rounding errors do not accumulate. NumberTicks takes the logarithm of the
 * span and so needs a high above its low; Padded widens a range whose ends are equal.
 */
#include "Ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "CivilTime.h"

namespace tool {
namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// 5.01e15 rather than 5.01e+15.
std::string Scientific(double value, int significant) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, value);
    std::string text = buffer;
    const size_t e = text.find('e');
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent.front() == '-';
    // "-07" becomes "-7". In "+00" nothing but sign and zeros is found, so all of it is erased and
    // the exponent is written as "0".
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    return text.substr(0, e + 1) + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
}

// The number of whole steps from `origin` to the first tick at or above
// `low` and to the last at or below `high`.
struct StepSpan {
    // Doubles, because a range far from the origin in small steps can put `first` beyond the
    // integer types.
    double first, count;
};
StepSpan StepsWithin(Range range, double origin, double step, double most) {
    const double first = std::ceil((range.low - origin) / step);
    // The small slack saves a tick on the upper edge: 0.3 / 0.1 comes out just under 3 and would
    // otherwise be floored to 2.
    const double last = std::floor((range.high - origin) / step + 1e-9);
    // A range between two ticks gives none: 1.2 to 1.8 in steps of 1 has first 2 and last 1, so
    // the count is 0.
    return {first, std::clamp(last - first + 1, 0.0, most)};
}

// Seconds since 1970 as a calendar date and a time of day.
struct CivilTime {
    CivilDate date;
    long long secondOfDay;
};
CivilTime CivilAt(double seconds) {
    // Floor, not truncation, so a time before 1970 falls on the earlier day: -1 is day -1 at
    // second 86399, which is 1969-12-31 23:59:59.
    const double days = std::floor(seconds / kSecondsPerDay);
    return {CivilFromDays(static_cast<long long>(days)),
            static_cast<long long>(std::floor(seconds - days * kSecondsPerDay))};
}

const char *const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string Iso(const CivilDate &date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", date.year, date.month, date.day);
    return text;
}

double SecondsAtMonth(long long monthIndex) {
    // The index counts months from January of year 0 and may be negative: -1 gives year -1 and
    // month -1 + 12 + 1 = 12. Plain division would give year 0 and month 0.
    const long long year = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
    const auto month = static_cast<unsigned>(monthIndex - year * 12 + 1);
    return static_cast<double>(DaysFromCivil(year, month, 1)) * kSecondsPerDay;
}

long long MonthIndex(const CivilDate &date) { return date.year * 12 + date.month - 1; }

// Integer division rounds toward zero, so one is taken off when there is a remainder and the signs
// differ: -7 / 2 is -3 and becomes -4.
long long FloorDivide(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Ticks every `step` seconds from `origin` (within a day, days, weeks).
std::vector<Tick> SecondSteps(Range range, double step, double origin, double most) {
    const StepSpan steps = StepsWithin(range, origin, step, most);
    std::vector<Tick> ticks;
    for (double i = 0; i < steps.count; ++i) {
        const double at = origin + (steps.first + i) * step;
        const CivilTime time = CivilAt(at);
        char label[32];
        if (step < 60)
            std::snprintf(label, sizeof label, "%02lld:%02lld:%02lld", time.secondOfDay / 3600, time.secondOfDay / 60 % 60,
                          time.secondOfDay % 60);
        else if (step < kSecondsPerDay)
            std::snprintf(label, sizeof label, "%02lld:%02lld", time.secondOfDay / 3600, time.secondOfDay / 60 % 60);
        else
            std::snprintf(label, sizeof label, "%s %u", kMonthNames[time.date.month - 1], time.date.day);
        // Times within a day carry their date as context, whole days their year, so a label never
        // has to repeat either.
        ticks.push_back({at, label, step < kSecondsPerDay ? Iso(time.date) : std::to_string(time.date.year)});
    }
    return ticks;
}

// Ticks on the first of every `months` months, or with `halves` on the 1st
// and the 15th of every month.
std::vector<Tick> MonthSteps(Range range, long long months, bool halves, double most) {
    // Rounded down to a multiple of `months`, so quarters start in January, April, July and
    // October: a low in May 2024 starts at April 2024, which the check against range.low then
    // drops.
    long long first = FloorDivide(MonthIndex(CivilAt(range.low).date), months) * months;
    std::vector<Tick> ticks;
    // The first positions may lie below the range and give no tick, so the passes are bounded
    // apart from the ticks, with two to spare.
    for (long long i = 0; ticks.size() < static_cast<size_t>(most) && i <= static_cast<long long>(most) + 1; ++i) {
        const double month = SecondsAtMonth(first + i * months);
        // The 15th is 14 days after the 1st. Without halves the second position is the lowest
        // double, which the next check skips.
        for (const double at : {month, halves ? month + 14 * kSecondsPerDay : -kLargest}) {
            if (at < range.low || ticks.size() >= static_cast<size_t>(most)) continue;
            if (at > range.high) return ticks;
            const CivilDate date = CivilAt(at).date;
            ticks.push_back({at, halves ? kMonthNames[date.month - 1] + (" " + std::to_string(date.day)) : kMonthNames[date.month - 1],
                             std::to_string(date.year)});
        }
    }
    return ticks;
}

std::vector<Tick> YearSteps(Range range, long long years, double most) {
    long long first = CivilAt(range.low).date.year;
    // The year that holds range.low counts only when its first of January is not before the range.
    if (static_cast<double>(DaysFromCivil(first, 1, 1)) * kSecondsPerDay < range.low) ++first;
    // Rounds up to a multiple of `years`: 2021 in steps of 5 gives 2025, and 2020 stays 2020.
    first = FloorDivide(first + years - 1, years) * years;
    std::vector<Tick> ticks;
    for (long long i = 0; i < static_cast<long long>(most); ++i) {
        const long long year = first + i * years;
        const double at = static_cast<double>(DaysFromCivil(year, 1, 1)) * kSecondsPerDay;
        if (at > range.high) break;
        ticks.push_back({at, std::to_string(year), ""});
    }
    return ticks;
}

// The context is shown where it changes.
std::vector<Tick> WithChangingContext(std::vector<Tick> ticks) {
    std::string previous;
    for (Tick &tick : ticks) {
        if (tick.context == previous) {
            tick.context.clear();
        } else {
            previous = tick.context;
        }
    }
    return ticks;
}

}  // namespace

std::string FixedPoint(double value, int decimals) {
    char buffer[400];  // the largest double has 309 digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

Range Padded(double low, double high) {
    if (high > low) {
        // Each end is halved before subtracting, so the difference cannot overflow: 0 to 100 gives
        // a pad of 5 and the range -5 to 105.
        const double pad = (high * 0.5 - low * 0.5) * 0.1;  // 5% of the span, which may exceed the largest double
        return {std::max(low - pad, -kLargest), std::min(high + pad, kLargest)};
    }
    // Equal ends still need some width: 200 becomes 198 to 202, and 0 becomes -1 to 1. The lower
    // bound keeps the pad from vanishing for the tiniest values.
    const double pad = low == 0 ? 1 : std::max(std::abs(low) * 0.01, std::numeric_limits<double>::min());
    return {low - pad, high + pad};
}

std::string NumberLabel(double value, double step) {
    // The decimals that the step needs: 0.05 has a logarithm of about -1.3, floored to -2, so two.
    // The slack keeps a power of ten whose logarithm lands just below a whole number from gaining
    // one, and steps of 1 or more need none.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    // A tick meant to be zero may carry a rounding residue or a minus sign; this keeps it from
    // showing as "-0.00".
    if (std::abs(value) < step * 1e-9) value = 0;
    const double magnitude = std::max(std::abs(value), step);
    if (decimals <= 8 && magnitude < 1e9) return FixedPoint(value, decimals);
    if (value == 0) return "0";
    // Enough digits to tell neighbouring ticks apart: 5.01e15 in steps of 1e13 needs 15 - 13 + 1 =
    // 3.
    const int significant = static_cast<int>(std::floor(std::log10(magnitude)) - std::floor(std::log10(step) + 1e-9)) + 1;
    return Scientific(value, std::clamp(significant, 1, 17));
}

std::vector<Tick> NumberTicks(Range range, int count) {
    const double rough = (range.high * 0.5 - range.low * 0.5) / count * 2;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double ratio = rough / power;
    // The count guides the step and is no limit: 0 to 100 with a count of 5 has a rough step of 20
    // and a ratio of 2, giving the six ticks 0, 20 to 100. Rounding down costs most at a ratio
    // just under 3.5, about 1.75 times the intervals, still below the cap passed next.
    const double step = power * (ratio < 1.5 ? 1 : ratio < 3.5 ? 2 : ratio < 7.5 ? 5 : 10);
    const StepSpan steps = StepsWithin(range, 0, step, 4.0 * count + 2);
    std::vector<Tick> ticks;
    for (double i = 0; i < steps.count; ++i) {
        const double value = (steps.first + i) * step;
        ticks.push_back({value, NumberLabel(value, step), ""});
    }
    return ticks;
}

std::vector<Tick> TimeTicks(Range range, int most) {
    constexpr double kYearsOfSeconds = 1e13;  // about 300000 years: beyond that, plain numbers
    // Written as a negation so that a NaN, which fails every comparison, also goes to the plain
    // numbers.
    if (!(std::abs(range.low) < kYearsOfSeconds && std::abs(range.high) < kYearsOfSeconds))
        return NumberTicks(range, most);
    // Steps that give no more than `most` ticks, whichever way the range falls.
    const double span = range.high - range.low, limit = most, steps = limit - 1;
    // Weeks counted from day 0 would fall on Thursdays; this origin puts them on Mondays.
    constexpr double kMonday = 4 * kSecondsPerDay;  // 1970-01-05
    static constexpr double kSecondSteps[] = {1,    2,     5,     10,    15,    30,    60,     120,    300,
                                              600,  900,   1800,  3600,  7200,  10800, 21600,  43200,  86400,
                                              172800};
    // The first step that fits wins. Six hours with `most` 6 allow 5 intervals: 3600 would need 6,
    // so 7200 is taken.
    for (double step : kSecondSteps)
        if (span / step <= steps) return WithChangingContext(SecondSteps(range, step, 0, limit));
    if (span / (7 * kSecondsPerDay) <= steps)
        return WithChangingContext(SecondSteps(range, 7 * kSecondsPerDay, kMonday, limit));
    // Mean lengths, from a year of 365.2425 days. They only choose the step: the ticks sit on real
    // calendar dates, and `limit` caps their number where short months would add one.
    constexpr double kMonth = 30.436875 * kSecondsPerDay, kYear = 12 * kMonth;
    if (span / (kMonth / 2) <= steps) return WithChangingContext(MonthSteps(range, 1, true, limit));
    for (long long months : {1, 2, 3, 6})
        if (span / (static_cast<double>(months) * kMonth) <= steps)
            return WithChangingContext(MonthSteps(range, months, false, limit));
    long long years = 1, power = 1;  // 1, 2, 5, 10, 20, 50...
    for (int i = 1; span / (static_cast<double>(years) * kYear) > steps; ++i) {
        // The power grows before it is used on each third pass, so i = 1, 2, 3, 4 give 2, 5, 10
        // and 20 years.
        if (i % 3 == 0) power *= 10;
        years = power * (i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 5);
    }
    return YearSteps(range, years, limit);
}

}  // namespace tool
