#include "TimeTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "CivilTime.h"

namespace chart {

using pricefile::CivilDate;
using pricefile::CivilFromDays;
using pricefile::DaysFromCivil;
using pricefile::kSecondsPerDay;

namespace {

// Seconds since 1970 as a calendar date and a time of day.
struct CivilTime {
    CivilDate date;
    long long secondOfDay;
};
CivilTime CivilAt(double seconds) {
    const double days = std::floor(seconds / kSecondsPerDay);
    return {CivilFromDays(static_cast<long long>(days)),
            static_cast<long long>(std::floor(seconds - days * kSecondsPerDay))};
}

const char *const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

long long FloorDivide(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

long long MonthIndex(const CivilDate &date) { return date.year * 12 + date.month - 1; }

double SecondsAtMonth(long long monthIndex) {
    const long long year = FloorDivide(monthIndex, 12);
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(monthIndex - year * 12 + 1), 1)) *
           kSecondsPerDay;
}

// One way of cutting time into steps: so many seconds (from Monday for
// weeks), half months (the 1st and the 15th), months or years.
struct CalendarStep {
    enum Unit { Seconds, HalfMonths, Months, Years } unit;
    long long size;

    // The step that `t` falls in, counted from 1970 or year 0.
    long long Index(double t) const {
        switch (unit) {
            case Seconds: return static_cast<long long>(std::floor((t - Origin()) / static_cast<double>(size)));
            case HalfMonths: {
                const CivilDate date = CivilAt(t).date;
                return MonthIndex(date) * 2 + (date.day >= 15);
            }
            case Months: return FloorDivide(MonthIndex(CivilAt(t).date), size);
            case Years: return FloorDivide(CivilAt(t).date.year, size);
        }
        return 0;
    }
    double Start(long long index) const {
        switch (unit) {
            case Seconds: return Origin() + static_cast<double>(index) * static_cast<double>(size);
            case HalfMonths: return SecondsAtMonth(FloorDivide(index, 2)) + (index % 2 != 0) * 14 * kSecondsPerDay;
            case Months: return SecondsAtMonth(index * size);
            case Years: return static_cast<double>(DaysFromCivil(index * size, 1, 1)) * kSecondsPerDay;
        }
        return 0;
    }
    double Origin() const { return size == 7 * 86400 ? 4 * kSecondsPerDay : 0; }  // 1970-01-05, a Monday

    // A time as this step names it, and the day or year it belongs to.
    std::string Label(double t) const {
        const CivilTime time = CivilAt(t);
        char text[48];
        if (unit == Seconds && size < 60)
            std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", time.secondOfDay / 3600,
                          time.secondOfDay / 60 % 60, time.secondOfDay % 60);
        else if (unit == Seconds && size < 86400)
            std::snprintf(text, sizeof text, "%02lld:%02lld", time.secondOfDay / 3600, time.secondOfDay / 60 % 60);
        else if (unit == Seconds || unit == HalfMonths)
            std::snprintf(text, sizeof text, "%s %u", kMonthNames[time.date.month - 1], time.date.day);
        else if (unit == Months)
            std::snprintf(text, sizeof text, "%s", kMonthNames[time.date.month - 1]);
        else
            std::snprintf(text, sizeof text, "%lld", time.date.year);
        return text;
    }
    std::string Context(double t) const {
        const CivilDate date = CivilAt(t).date;
        char text[32];
        if (unit == Seconds && size < 86400)
            std::snprintf(text, sizeof text, "%04lld-%02u-%02u", date.year, date.month, date.day);
        else if (unit != Years)
            std::snprintf(text, sizeof text, "%lld", date.year);
        else
            return "";
        return text;
    }
};

// From the finest step to the coarsest, the list ending once steps cover `span`.
std::vector<CalendarStep> StepsUpTo(double span) {
    std::vector<CalendarStep> steps;
    for (long long seconds :
         {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800})
        steps.push_back({CalendarStep::Seconds, seconds});
    steps.push_back({CalendarStep::HalfMonths, 1});
    for (long long months : {1, 2, 3, 6}) steps.push_back({CalendarStep::Months, months});
    constexpr double kYear = 365.2425 * kSecondsPerDay;
    for (long long power = 1;; power *= 10)
        for (long long years : {power, 2 * power, 5 * power}) {
            steps.push_back({CalendarStep::Years, years});
            if (static_cast<double>(years) * kYear > span) return steps;
        }
}

// A tick to be, at the first bar of a step.
struct Mark {
    const LinePoint *bar;
    double named;  // the time its label names
    bool afterGap;
};

// Ticks for the marks, leaving out those closer than a sixteenth of the axis
// to the one before; a session's open takes the place of a tick just before it.
std::vector<Tick> Uncrowded(const std::vector<Mark> &marks, const CalendarStep &step,
                            const std::vector<LinePoint> &bars) {
    const double closest = static_cast<double>(bars.back().row - bars.front().row) / 16;
    std::vector<Tick> ticks;
    bool lastAfterGap = false;
    for (const Mark &mark : marks) {
        const auto row = static_cast<double>(mark.bar->row);
        const bool crowded = !ticks.empty() && row - ticks.back().value < closest;
        if (crowded && (lastAfterGap || !mark.afterGap)) continue;
        if (crowded) ticks.pop_back();
        ticks.push_back({row, step.Label(mark.named), step.Context(mark.named)});
        lastAfterGap = mark.afterGap;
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

constexpr double kYearsOfSeconds = 1e13;  // about 300000 years: beyond that, plain numbers

}  // namespace

std::vector<Tick> TimeTicks(Range range, int most) {
    if (!(std::abs(range.low) < kYearsOfSeconds && std::abs(range.high) < kYearsOfSeconds))
        return NumberTicks(range, most);
    for (const CalendarStep &step : StepsUpTo(range.high - range.low)) {
        long long first = step.Index(range.low);
        if (step.Start(first) < range.low) ++first;
        const long long last = step.Index(range.high);
        if (last - first + 1 > most) continue;
        std::vector<Tick> ticks;
        for (long long index = first; index <= last; ++index) {
            const double at = step.Start(index);
            ticks.push_back({at, step.Label(at), step.Context(at)});
        }
        return WithChangingContext(ticks);
    }
    return {};
}

std::vector<Tick> SessionTicks(const std::vector<LinePoint> &bars, int most) {
    if (bars.empty() || !(std::abs(bars.front().x) < kYearsOfSeconds && std::abs(bars.back().x) < kYearsOfSeconds))
        return {};
    for (const CalendarStep &step : StepsUpTo(bars.back().x - bars.front().x)) {
        std::vector<Mark> marks;
        long long previous = step.Index(bars.front().x);
        if (step.Start(previous) == bars.front().x) marks.push_back({&bars.front(), bars.front().x, false});
        for (size_t i = 1; i < bars.size() && marks.size() <= static_cast<size_t>(most); ++i) {
            const long long index = step.Index(bars[i].x);
            if (index == previous) continue;
            // Into the next step, its start names the tick; after a gap, the bar's own time.
            const bool afterGap = index != previous + 1;
            marks.push_back({&bars[i], afterGap ? bars[i].x : step.Start(index), afterGap});
            previous = index;
        }
        if (marks.size() > static_cast<size_t>(most)) continue;
        return WithChangingContext(Uncrowded(marks, step, bars));
    }
    return {};
}

bool MostlyWithoutBars(const std::vector<LinePoint> &bars) {
    if (bars.size() < 3) return false;
    std::vector<double> spacing;  // seconds a bar, between neighbouring points
    for (size_t i = 1; i < bars.size(); ++i)
        spacing.push_back((bars[i].x - bars[i - 1].x) / static_cast<double>(bars[i].row - bars[i - 1].row));
    std::nth_element(spacing.begin(), spacing.begin() + static_cast<std::ptrdiff_t>(spacing.size() / 2), spacing.end());
    const double usual = spacing[spacing.size() / 2];
    double empty = 0;
    for (size_t i = 1; i < bars.size(); ++i) {
        const double rows = static_cast<double>(bars[i].row - bars[i - 1].row), seconds = bars[i].x - bars[i - 1].x;
        if (seconds > 4 * usual * rows) empty += seconds - usual * rows;
    }
    return usual > 0 && empty > 0.4 * (bars.back().x - bars.front().x);
}

}  // namespace chart
