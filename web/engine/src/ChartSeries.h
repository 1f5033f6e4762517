// The chart of a run as the page draws it: every row in time order with its
// place on the x axis, its time (or number, or row), price, filter and
// oscillator, and the tool's ticks for any stretch of the axis. Intraday bars
// whose nights and weekends would take most of a time axis are placed by row,
// as the tool's chart places them.
#ifndef TAVREL_ENGINE_CHART_SERIES_H
#define TAVREL_ENGINE_CHART_SERIES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "DecimatedLine.h"
#include "Ticks.h"
#include "TimeOrderPlan.h"

namespace engine {

// Time and Numbers: x is the first column's value; Rows: the row from 1;
// Sessions: a time axis drawn by row, x counting the rows from 0.
enum class ChartAxis { Time = 0, Numbers = 1, Rows = 2, Sessions = 3 };

class ChartSeries {
public:
    ChartSeries(size_t rowCount, pricefile::AxisKind kind, int32_t period, int32_t highPassPeriod);
    // As the tool's chart takes them; `row` as ForEachChartPosition counts it.
    void Add(double x, size_t row, float price, float filter, float oscillator);
    void Finish();

    ChartAxis Axis() const { return axis_; }
    size_t Size() const { return x_.size(); }
    const double *X() const { return x_.data(); }
    const double *Value() const { return value_.data(); }  // the time, number or row the x stands for
    const float *Price() const { return price_.data(); }
    const float *Filter() const { return filter_.data(); }
    const float *Oscillator() const { return oscillator_.data(); }
    const std::vector<size_t> &Rows() const { return sourceRows_; }
    uint64_t SettlingSpan() const { return settled_; }
    double WarmUpEnd() const;  // on the x axis: where the lines no longer rise from zero
    chart::Range FullRange() const;  // of x, as the tool's chart spans it

    // At most `most` ticks for the x from `low` to `high`, as the tool's
    // chart makes them for its whole range.
    std::vector<chart::Tick> Ticks(double low, double high, int most) const;

private:
    pricefile::AxisKind kind_;
    ChartAxis axis_;
    uint64_t rows_ = 0, settled_;
    double settledX_ = 0, low_, high_;
    std::vector<double> x_, value_;
    std::vector<float> price_, filter_, oscillator_;
    std::vector<size_t> sourceRows_;
    chart::DecimatedLine bars_;
};

}  // namespace engine

#endif
