// What a chart of a run draws, decided once: the rows in time order, the
// kind of x axis (intraday bars whose nights and weekends would take most of
// a time axis are placed by row, as trading charts place them), the warm-up,
// the ranges of both panels and the ticks. Its lines are kept in bounded
// memory however many rows there are; the rows themselves only when asked.
#ifndef TAVREL_CHART_CHART_MODEL_H
#define TAVREL_CHART_CHART_MODEL_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "DecimatedLine.h"
#include "RunPlan.h"
#include "TavrelFilter.h"
#include "TextInput.h"
#include "Ticks.h"
#include "TimeOrderPlan.h"

namespace chart {

// Time and Numbers: x is the first column's value; Rows: the row from 1;
// Sessions: a time axis drawn by row, x counting the rows from 0.
enum class Axis { Time = 0, Numbers = 1, Rows = 2, Sessions = 3 };

class ChartModel {
public:
    // A chart needs the first written value: with fewer rows, there is nothing to draw.
    static constexpr size_t kFewestRows = TAVREL_FIRST_WRITTEN + 1;
    static bool HasSomethingToDraw(uint64_t rowCount) { return rowCount >= kFewestRows; }

    // `keepRows`: every row is kept too, for X() to Rows() and Ticks().
    ChartModel(size_t rowCount, pricefile::AxisKind kind, int32_t period, int32_t highPassPeriod, bool keepRows);
    // Every row, in time order; `row` as ForEachChartRow counts it; the
    // first rows (no values yet) pass NaN.
    void Add(double x, size_t row, float price, float filter, float oscillator);
    void Finish();  // after the last row: decides the axis

    Axis XAxis() const { return axis_; }
    bool ByRow() const { return axis_ == Axis::Sessions; }
    pricefile::AxisKind Kind() const { return kind_; }
    int32_t Period() const { return period_; }
    int32_t HighPassPeriod() const { return highPassPeriod_; }
    uint64_t RowCount() const { return rows_; }
    uint64_t SettlingSpan() const {
        return settled_;
    }  // TavrelSettlingSpan: from this row on, the lines
       // no longer show their start from zero
    // Enough rows, with a finite x and price among them.
    bool Drawable() const { return HasSomethingToDraw(rows_) && x_.low <= x_.high && price_.low <= price_.high; }
    // No longer than the warm-up: the oscillator is scaled from all its values.
    bool ShortSeries() const { return rows_ <= settled_; }

    Range Span() const;        // of x as the rows span it, unpadded
    Range FullRange() const;   // of x as the chart spans it: padded where the rows have one x
    double WarmUpEnd() const;  // on the x axis: where the lines no longer rise from zero
    Range WarmUp() const;      // the x the lines still rise from zero over
    // Leaving out the warm-up, where the lines rise from zero; the oscillator's around zero.
    Range PriceRange() const;
    Range OscillatorRange() const;

    std::vector<LinePoint> PriceLine() const { return priceLine_.Points(); }
    std::vector<LinePoint> FilterLine() const { return filterLine_.Points(); }
    std::vector<LinePoint> OscillatorLine() const { return oscillatorLine_.Points(); }

    // At most `most` ticks for the whole x axis, numbers fitting on an axis
    // `room` characters long.
    std::vector<Tick> AxisTicks(int most, double room) const;
    // At most `most` ticks for the x from `low` to `high` (needs the rows kept).
    std::vector<Tick> Ticks(double low, double high, int most) const;

    // The kept rows with a finite x, in time order.
    size_t Size() const { return rowX_.size(); }
    const double *X() const { return rowX_.data(); }
    const double *Value() const { return rowValue_.data(); }  // the time, number or row the x stands for
    const float *Price() const { return rowPrice_.data(); }
    const float *Filter() const { return rowFilter_.data(); }
    const float *Oscillator() const { return rowOscillator_.data(); }
    const std::vector<size_t> &Rows() const { return rowSource_; }

private:
    struct Extent {
        double low, high;
        void Include(double value);
        void Include(const Extent &other);
    };

    pricefile::AxisKind kind_;
    Axis axis_;
    int32_t period_, highPassPeriod_;
    uint64_t settled_;
    bool keepRows_;
    uint64_t rows_ = 0;
    double settledX_ = 0;
    Extent x_, price_, filterSettled_, oscillatorAll_, oscillatorSettled_;
    DecimatedLine priceLine_, filterLine_, oscillatorLine_;
    std::vector<double> rowX_, rowValue_;
    std::vector<float> rowPrice_, rowFilter_, rowOscillator_;
    std::vector<size_t> rowSource_;
};

// The chart of `run` (of the symbol numbered `symbol`, in order of appearance,
// when there are several; the tool's draws the first): the input read again
// for the rows in time order.
ChartModel BuildChart(const pricefile::TextInput &input, const pricefile::RunPlan &run, bool keepRows,
                      const std::function<void(size_t blocksDone, size_t blocks)> &progress, size_t symbol = 0);

}  // namespace chart

#endif
