// Days of the proleptic Gregorian calendar, counted from 1970-01-01 (after
// H. Hinnant's chrono-compatible algorithms).
#ifndef TAVREL_PRICEFILE_CIVIL_TIME_H
#define TAVREL_PRICEFILE_CIVIL_TIME_H

namespace pricefile {

constexpr double kSecondsPerDay = 86400;

struct CivilDate {
    long long year;
    unsigned month, day;  // 1-12, 1-31
};

long long DaysFromCivil(long long year, unsigned month, unsigned day);
CivilDate CivilFromDays(long long days);
unsigned DaysInMonth(long long year, unsigned month);

}  // namespace pricefile

#endif
