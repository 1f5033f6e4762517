/*
 * Gathers rows one at a time into running ranges and decimated lines, then answers what a drawing
 * needs from them: spans, warm-up, padded panel ranges and ticks. BuildChart shows the order:
 * construct, Add for every row, Finish, and only then the queries, since Finish settles whether x
 * means a value or a row number. Rows before the settling span enter the lines but are kept out of
 * the filter's range and the oscillator's settled one.
 */
#include "ChartModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ChartRows.h"
#include "TimeTicks.h"

namespace chart {
namespace {

constexpr size_t kBuckets = 2048;  // about two for each pixel column of a chart's panels
// An extent starts as low = infinity, high = -infinity: the first finite value sets both ends, and
// low > high marks one that is still empty.
constexpr double kNone = std::numeric_limits<double>::infinity();

}  // namespace

void ChartModel::Extent::Include(double value) {
    if (!std::isfinite(value)) return;
    low = std::min(low, value);
    high = std::max(high, value);
}

// Merging an empty extent changes nothing, as its infinities lose both comparisons.
void ChartModel::Extent::Include(const Extent &other) {
    low = std::min(low, other.low);
    high = std::max(high, other.high);
}

// The cast needs AxisKind to number its values as Axis does. The other extents copy the empty x_,
// which must therefore stay declared before them.
ChartModel::ChartModel(size_t rowCount, pricefile::AxisKind kind, int32_t period, int32_t highPassPeriod, bool keepRows)
    : kind_(kind),
      axis_(static_cast<Axis>(kind)),
      period_(period),
      highPassPeriod_(highPassPeriod),
      settled_(static_cast<uint64_t>(TavrelSettlingSpan(period, highPassPeriod))),
      keepRows_(keepRows),
      x_{kNone, -kNone},
      price_(x_),
      filterSettled_(x_),
      oscillatorAll_(x_),
      oscillatorSettled_(x_),
      priceLine_(rowCount, kBuckets),
      filterLine_(rowCount, kBuckets),
      oscillatorLine_(rowCount, kBuckets) {
    if (!keepRows_) return;
    rowX_.reserve(rowCount);
    rowValue_.reserve(rowCount);
    rowPrice_.reserve(rowCount);
    rowFilter_.reserve(rowCount);
    rowOscillator_.reserve(rowCount);
    rowSource_.reserve(rowCount);
}

// A row is counted even when its x is not finite and the rest is dropped, so later rows keep their
// true numbers.
void ChartModel::Add(double x, size_t source, float price, float filter, float oscillator) {
    const uint64_t row = rows_++;
    if (!std::isfinite(x)) return;
    if (row == settled_) settledX_ = x;
    x_.Include(x);
    if (std::isfinite(price)) {
        price_.Include(price);
        priceLine_.Add({row, x, price});
    }
    if (std::isfinite(filter)) {
        if (row >= settled_) filterSettled_.Include(filter);
        filterLine_.Add({row, x, filter});
    }
    if (std::isfinite(oscillator)) {
        oscillatorAll_.Include(oscillator);
        if (row >= settled_) oscillatorSettled_.Include(oscillator);
        oscillatorLine_.Add({row, x, oscillator});
    }
    if (!keepRows_) return;
    // Row numbers for now; Finish replaces them with the x values unless the axis goes by row.
    rowX_.push_back(static_cast<double>(row));
    rowValue_.push_back(x);
    rowPrice_.push_back(price);
    rowFilter_.push_back(filter);
    rowOscillator_.push_back(oscillator);
    rowSource_.push_back(source);
}

// Only a time axis can turn into Sessions. Without kept rows both vectors are empty and the copy
// does nothing.
void ChartModel::Finish() {
    if (kind_ == pricefile::AxisKind::Time && MostlyWithoutBars(priceLine_.Points())) {
        axis_ = Axis::Sessions;
        return;
    }
    rowX_ = rowValue_;
}

Range ChartModel::Span() const {
    if (ByRow()) return {0, static_cast<double>(rows_ > 0 ? rows_ - 1 : 0)};
    return {x_.low, x_.high};
}

Range ChartModel::FullRange() const {
    const Range span = Span();
    // With no finite x the span is infinity to -infinity, and the chart gets 0 to 1 instead.
    if (!(span.low <= span.high)) return {0, 1};
    return span.high > span.low ? span : Padded(span.low, span.high);
}

// A short series is warm-up up to the padded end of the axis, whereas WarmUp stops at the last
// row's unpadded x.
double ChartModel::WarmUpEnd() const {
    if (ShortSeries()) return FullRange().high;
    return ByRow() ? static_cast<double>(settled_) : settledX_;
}

Range ChartModel::WarmUp() const {
    const Range span = Span();
    return {span.low, ShortSeries() ? span.high : ByRow() ? static_cast<double>(settled_) : settledX_};
}

Range ChartModel::PriceRange() const {
    Extent price = price_;
    price.Include(filterSettled_);
    return Padded(price.low, price.high);
}

// Starting from 0 to 0 keeps zero in the panel: values from 2 to 5 give 0 to 5 before padding.
Range ChartModel::OscillatorRange() const {
    Extent oscillator{0, 0};
    oscillator.Include(ShortSeries() ? oscillatorAll_ : oscillatorSettled_);
    return Padded(oscillator.low, oscillator.high);
}

std::vector<Tick> ChartModel::AxisTicks(int most, double room) const {
    switch (axis_) {
        case Axis::Sessions: return SessionTicks(priceLine_.Points(), most);
        case Axis::Time: return TimeTicks(FullRange(), most);
        case Axis::Numbers: return NumberTicksThatFit(FullRange(), most, room);
        case Axis::Rows: break;
    }
    return NumberTicksThatFit(FullRange(), most, room, 1);
}

std::vector<Tick> ChartModel::Ticks(double low, double high, int most) const {
    if (!(low < high) || !std::isfinite(low) || !std::isfinite(high)) return {};
    switch (axis_) {
        case Axis::Time: return TimeTicks({low, high}, most);
        case Axis::Numbers: return NumberTicks({low, high}, most);
        case Axis::Rows: return NumberTicks({low, high}, most, 1);
        case Axis::Sessions: break;
    }
    // Only Sessions gets here, where rowX_ holds ascending row numbers, as the binary searches
    // need. Rows exactly at low or high are included.
    const auto first = std::lower_bound(rowX_.begin(), rowX_.end(), low);
    const auto last = std::upper_bound(rowX_.begin(), rowX_.end(), high);
    const bool all = first == rowX_.begin() && last == rowX_.end();
    if (all) return SessionTicks(priceLine_.Points(), most);
    if (first == last) return {};
    // Rows counted from the first one shown, so that the buckets span the stretch.
    const double origin = *first;
    DecimatedLine bars(static_cast<uint64_t>(last - first), kBuckets);
    for (auto at = first; at != last; ++at) {
        const size_t i = static_cast<size_t>(at - rowX_.begin());
        if (std::isfinite(rowPrice_[i]))
            bars.Add({static_cast<uint64_t>(rowX_[i] - origin), rowValue_[i], rowPrice_[i]});
    }
    std::vector<Tick> ticks = SessionTicks(bars.Points(), most);
    // Back to the chart's own row numbers: with rows from 300 on shown, row 350 went in as 50, and
    // a tick at 50 returns to 350.
    for (Tick &tick : ticks) tick.value += origin;
    return ticks;
}

// The model keeps no reference to the input: each row is copied in as it is read, and its place in
// the source goes along as `row`.
ChartModel BuildChart(const pricefile::TextInput &input, const pricefile::RunPlan &run, bool keepRows,
                      const std::function<void(size_t blocksDone, size_t blocks)> &progress, size_t symbol) {
    ChartModel model(run.ChartRowCount(symbol), run.ChartPlan(symbol).axis, run.period, run.highPassPeriod, keepRows);
    ForEachChartRow(
        input, run,
        [&](double x, size_t row, float price, float filter, float oscillator) {
            model.Add(x, row, price, filter, oscillator);
        },
        progress, symbol);
    model.Finish();
    return model;
}

}  // namespace chart
