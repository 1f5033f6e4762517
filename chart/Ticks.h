// Where an axis gets its marks and what they say: round numbers. Every list
// is counted and short, whatever the range.
#ifndef TAVREL_CHART_TICKS_H
#define TAVREL_CHART_TICKS_H

#include <string>
#include <vector>

namespace chart {

struct Tick {
    double value;
    std::string label;
    std::string context;  // for times: the day or year the label belongs to, where it changes
};

// A range that always has room: finite, low < high.
struct Range {
    double low, high;
};

// The range widened by 5% each side, or around a single value by 1% of it.
Range Padded(double low, double high);

// Round steps of 1, 2 or 5 times a power of ten, about `count` of them, and
// none smaller than `smallestStep`.
std::vector<Tick> NumberTicks(Range range, int count, double smallestStep = 0);

// As NumberTicks, but fewer where the labels would run into each other on
// an axis `room` characters long.
std::vector<Tick> NumberTicksThatFit(Range range, int most, double room, double smallestStep = 0);

// A number in fixed point, as SVG coordinates are written.
std::string FixedPoint(double value, int decimals);

// A number as a short label: fixed point to the step's decimals, or
// 1.25e15 where that would be long.
std::string NumberLabel(double value, double step);

}  // namespace chart

#endif
