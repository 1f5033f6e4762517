// An SVG chart of a run: the price and the filter line above, the
// oscillator and its zero line below, on a shared x axis. Rows are taken one
// at a time and kept in bounded memory, however many there are.
#ifndef TAVREL_TOOL_CHART_H
#define TAVREL_TOOL_CHART_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "DecimatedLine.h"
#include "TavrelFilter.h"
#include "TimeOrderPlan.h"

namespace tool {

using pricefile::AxisKind;

// Header text, decoded to UTF-8 by the caller; anything else is replaced when drawn.
struct ChartLabels {
    std::string title, priceName;
    std::string xName = {};  // the first column's name, under the x axis ("row" for Rows when empty)
};

class ChartBuilder {
public:
    // A chart needs the first written value: with fewer rows, there is nothing
    // to draw (Write then draws a chart that says so).
    static constexpr size_t kFewestRows = TAVREL_FIRST_WRITTEN + 1;
    static bool HasSomethingToDraw(uint64_t rowCount) { return rowCount >= kFewestRows; }

    ChartBuilder(size_t rowCount, AxisKind kind, ChartLabels labels, int32_t period, int32_t highPassPeriod);
    void Add(double x, float price, float filter, float oscillator);  // every row, in time order;
                                                                      // rows 0-3 (no values yet) pass NaN
    void Write(std::ostream &svg) const;

private:
    struct Extent {
        double low, high;
        void Include(double value);
        void Include(const Extent &other);
    };

    AxisKind kind_;
    ChartLabels labels_;
    int32_t period_, highPassPeriod_;
    uint64_t settled_;  // TavrelSettlingSpan: from this row on, the lines no longer show their start from zero
    uint64_t rows_ = 0;
    double settledX_ = 0;
    Extent x_, price_, filterSettled_, oscillatorAll_, oscillatorSettled_;
    DecimatedLine priceLine_, filterLine_, oscillatorLine_;
};

}  // namespace tool

#endif
