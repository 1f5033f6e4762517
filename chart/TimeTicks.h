// Ticks for times: calendar steps from a second to centuries, on a time
// axis, or on an axis of bars that leaves out the hours without any.
#ifndef TAVREL_CHART_TIME_TICKS_H
#define TAVREL_CHART_TIME_TICKS_H

#include <vector>

#include "LinePoint.h"
#include "Ticks.h"

namespace chart {

// At most `most` ticks on round times within the range of seconds since 1970.
std::vector<Tick> TimeTicks(Range range, int most);

// At most `most` ticks at the first bar of each calendar step, for bars
// (row, x in seconds, in row order) drawn evenly by row: a tick's value is its
// row. Where bars resume after a gap, the tick tells the bar's own time.
std::vector<Tick> SessionTicks(const std::vector<LinePoint> &bars, int most);

// Whether most of the time between the first bar and the last has no bars
// (the nights and weekends of intraday data), so that drawing bars evenly
// shows them better than a time axis does.
bool MostlyWithoutBars(const std::vector<LinePoint> &bars);

}  // namespace chart

#endif
