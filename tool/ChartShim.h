// Until the new chart lands: its interface, over the chart code of today.
#ifndef TAVREL_TOOL_CHART_SHIM_H
#define TAVREL_TOOL_CHART_SHIM_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Chart.h"

namespace tool {

enum class TimeOrder { Ascending, Descending, Neither };

class TimestampColumn {
public:
    // Compares each readable cell with the last readable one. The tests are strict, so two equal
    // cells in a row rule out both directions: 1, 2, 2 ends as Neither. An unreadable cell spoils
    // IsTime for good but leaves the order alone.
    void Learn(std::string_view cell) {
        const auto day = Day(cell);
        if (!day) {
            all_ = false;
        } else {
            if (seen_ && !(*day > last_)) ascending_ = false;
            if (seen_ && !(*day < last_)) descending_ = false;
            last_ = *day;
            seen_ = true;
        }
    }
    // False before the first readable cell, so an empty column is not taken for time.
    bool IsTime() const { return seen_ && all_; }
    TimeOrder Order() const {
        // With one cell or none both flags still stand, and the answer is Ascending.
        return ascending_ ? TimeOrder::Ascending : descending_ ? TimeOrder::Descending : TimeOrder::Neither;
    }
    // The cell must be one that Day can read, because the optional is dereferenced without a test;
    // ask IsTime first.
    double Seconds(std::string_view cell) const { return *Day(cell) * 86400.0; }

private:
    static std::optional<double> Day(std::string_view cell) {
        // Passes the cell off as a column of one, so that dates are recognised by the same rules
        // as for a whole column.
        const XAxis axis = AxisFromColumn("", {std::string(cell)});
        if (axis.kind != AxisKind::Dates) return std::nullopt;
        return axis.values.front();
    }
    bool seen_ = false, all_ = true, ascending_ = true, descending_ = true;
    double last_ = 0;
};

enum class ShimAxisKind { Time, Numbers, Rows };

struct ChartLabels {
    std::string title, priceName, xName;
};

class ChartBuilder {
public:
    ChartBuilder(size_t, ShimAxisKind kind, ChartLabels labels, int32_t period, int32_t highPassPeriod)
        : kind_(kind), labels_(std::move(labels)), period_(period), highPassPeriod_(highPassPeriod) {}
    void Add(double x, float price, float filter, float oscillator) {
        // Time arrives in seconds, as TimestampColumn gives it, and is stored in days: 172800
        // becomes 2.
        x_.push_back(kind_ == ShimAxisKind::Time ? x / 86400.0 : x);
        price_.push_back(price);
        // NaN, which marks rows without a value, is stored as 0. The four vectors grow together,
        // one entry for each row, so an index means the same row in all of them.
        filter_.push_back(std::isnan(filter) ? 0.0f : filter);
        oscillator_.push_back(std::isnan(oscillator) ? 0.0f : oscillator);
    }
    void Write(std::ostream &svg) const {
        const XAxis axis{kind_ == ShimAxisKind::Time ? AxisKind::Dates
                         : kind_ == ShimAxisKind::Numbers ? AxisKind::Numbers : AxisKind::RowNumbers,
                         kind_ == ShimAxisKind::Rows ? "row" : labels_.xName, x_};
        const std::string p = std::to_string(period_), h = std::to_string(highPassPeriod_);
        // Three times the longer period after the first four rows: periods of 10 and 48 give 4 +
        // 144 = 148. The minimum below keeps the index within a shorter series.
        const size_t settled = 4 + 3 * static_cast<size_t>(std::max(period_, highPassPeriod_));
        const ChartSeries series{labels_.title, labels_.priceName, "filter (period " + p + ")",
                                 "oscillator (periods " + p + " and " + h + ")", price_, filter_, oscillator_, 4,
                                 std::min(price_.size(), settled)};
        svg << RenderChart(axis, series);
    }

private:
    ShimAxisKind kind_;
    ChartLabels labels_;
    int32_t period_, highPassPeriod_;
    std::vector<double> x_;
    std::vector<float> price_, filter_, oscillator_;
};

}  // namespace tool

#endif
