/*
 * Gathers a chart's rows one by one into parallel arrays and then settles how they sit on the x
 * axis. Add stores a row number as x beside the real value, and Finish, called after the last Add,
 * either keeps those numbers or replaces them with the values. The range, warm-up and tick queries
 * read the axis Finish settles, so they come after it. Finite prices also go to bars_, which
 * decides that choice and supplies the session ticks.
 */
#include "ChartSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "TavrelFilter.h"
#include "TimeTicks.h"

namespace engine {
namespace {

constexpr size_t kBuckets = 2048;  // the tool's chart keeps as many for its lines
constexpr double kNone = std::numeric_limits<double>::infinity();

}  // namespace

ChartSeries::ChartSeries(size_t rowCount, pricefile::AxisKind kind, int32_t period, int32_t highPassPeriod)
    : kind_(kind),
      axis_(static_cast<ChartAxis>(kind)),
      settled_(static_cast<uint64_t>(TavrelSettlingSpan(period, highPassPeriod))),
      low_(kNone),
      high_(-kNone),
      bars_(rowCount, kBuckets) {
    x_.reserve(rowCount);
    value_.reserve(rowCount);
    price_.reserve(rowCount);
    filter_.reserve(rowCount);
    oscillator_.reserve(rowCount);
    sourceRows_.reserve(rowCount);
}

void ChartSeries::Add(double x, size_t source, float price, float filter, float oscillator) {
    const uint64_t row = rows_++;
    // The row is already counted, so a skipped one leaves a gap: if row 1 of three is dropped, x_
    // holds 0 and 2.
    if (!std::isfinite(x)) return;
    if (row == settled_) settledX_ = x;
    low_ = std::min(low_, x);
    high_ = std::max(high_, x);
    // A non-finite price stays out of the bars but is still pushed below, keeping the arrays the
    // same length.
    if (std::isfinite(price)) bars_.Add({row, x, price});
    x_.push_back(static_cast<double>(row));
    value_.push_back(x);
    price_.push_back(price);
    filter_.push_back(filter);
    oscillator_.push_back(oscillator);
    sourceRows_.push_back(source);
}

void ChartSeries::Finish() {
    if (kind_ == pricefile::AxisKind::Time && chart::MostlyWithoutBars(bars_.Points())) {
        axis_ = ChartAxis::Sessions;
        return;
    }
    x_ = value_;
}

double ChartSeries::WarmUpEnd() const {
    // Rows count from 0, so with a span of 50, 50 rows end at row 49 and settledX_ was never set.
    const bool shortSeries = rows_ <= settled_;
    if (shortSeries) return FullRange().high;
    return axis_ == ChartAxis::Sessions ? static_cast<double>(settled_) : settledX_;
}

chart::Range ChartSeries::FullRange() const {
    const double low = axis_ == ChartAxis::Sessions ? 0 : low_;
    const double high = axis_ == ChartAxis::Sessions ? static_cast<double>(rows_ > 0 ? rows_ - 1 : 0) : high_;
    // Without a finite x, low_ is still infinity and high_ minus infinity, which ends here.
    if (!(low <= high)) return {0, 1};
    return high > low ? chart::Range{low, high} : chart::Padded(low, high);
}

std::vector<chart::Tick> ChartSeries::Ticks(double low, double high, int most) const {
    if (!(low < high) || !std::isfinite(low) || !std::isfinite(high)) return {};
    switch (axis_) {
        case ChartAxis::Time: return chart::TimeTicks({low, high}, most);
        case ChartAxis::Numbers: return chart::NumberTicks({low, high}, most);
        case ChartAxis::Rows: return chart::NumberTicks({low, high}, most, 1);
        case ChartAxis::Sessions: break;
    }
    const auto first = std::lower_bound(x_.begin(), x_.end(), low);
    const auto last = std::upper_bound(x_.begin(), x_.end(), high);
    const bool all = first == x_.begin() && last == x_.end();
    if (all) return chart::SessionTicks(bars_.Points(), most);
    // A stretch between two rows, such as 3.2 to 3.8, holds none, and first may not be
    // dereferenced.
    if (first == last) return {};
    // Rows counted from the first one shown, so that the buckets span the stretch.
    const double origin = *first;
    chart::DecimatedLine bars(static_cast<uint64_t>(last - first), kBuckets);
    for (auto at = first; at != last; ++at) {
        // The position indexes the arrays, as row numbers may have gaps.
        const size_t i = static_cast<size_t>(at - x_.begin());
        if (std::isfinite(price_[i])) bars.Add({static_cast<uint64_t>(x_[i] - origin), value_[i], price_[i]});
    }
    std::vector<chart::Tick> ticks = chart::SessionTicks(bars.Points(), most);
    // Back to the chart's rows: with origin 1000, a tick at 20 moves to 1020.
    for (chart::Tick &tick : ticks) tick.value += origin;
    return ticks;
}

}  // namespace engine
