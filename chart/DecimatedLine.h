// A line of any number of points kept in bounded memory: consecutive rows
// share a bucket, which keeps its first, lowest, highest and last point. Drawn
// in row order, those points trace the same picture as every point would, at
// the chart's resolution.
#ifndef TAVREL_CHART_DECIMATED_LINE_H
#define TAVREL_CHART_DECIMATED_LINE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "LinePoint.h"

namespace chart {

class DecimatedLine {
public:
    // Rows are expected to number about `rowCount`; more are taken in by
    // merging neighbouring buckets.
    DecimatedLine(uint64_t rowCount, size_t buckets);
    void Add(const LinePoint &point);       // rows in increasing order
    std::vector<LinePoint> Points() const;  // in row order, at most four a bucket

private:
    struct Bucket {
        LinePoint first, low, high, last;
        bool empty = true;
        void Add(const LinePoint &point);
        void Merge(const Bucket &later);
    };
    void HalveBuckets();

    std::vector<Bucket> buckets_;
    uint64_t rowsPerBucket_;
};

}  // namespace chart

#endif
