// Which column holds a file's dates, found by its content (and its name),
// and a column of times of day beside it, as <DATE>,<TIME> exports write.
#ifndef TAVREL_PRICEFILE_DATE_COLUMN_H
#define TAVREL_PRICEFILE_DATE_COLUMN_H

#include <cstddef>
#include <string>
#include <vector>

#include "FirstRows.h"
#include "Layout.h"

namespace pricefile {

// A name that says the column holds dates or times: Date, <DATE>, Time,
// Timestamp, Datum, open_time, 日期, ... (any case).
bool NamesDates(const std::string &name);

// Sets layout.dateColumn, timeColumn and datesByName from the first 32 rows:
// the column named as dates whose cells read as times, else the leftmost
// column whose cells do (numbers as times, such as Unix seconds, only in the
// first column or a column so named), else one named as dates, else the
// first. A column after it of times of day only (or named Time) is its time.
void FindDateColumn(const Rows &firstRows, Layout &layout);

}  // namespace pricefile

#endif
