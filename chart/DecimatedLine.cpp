/*
 * Add sends a point to the bucket numbered row / rowsPerBucket_. A row past the last bucket makes
 * HalveBuckets join neighbours and double the rows each covers, so the storage never grows. Points
 * then flattens the buckets into one line.
 */
#include "DecimatedLine.h"

#include <algorithm>

namespace chart {

void DecimatedLine::Bucket::Add(const LinePoint &point) {
    if (empty) {
        first = low = high = last = point;
        empty = false;
        return;
    }
    if (point.y < low.y) low = point;
    if (point.y > high.y) high = point;
    last = point;
}

void DecimatedLine::Bucket::Merge(const Bucket &later) {
    if (later.empty) return;
    if (empty) {
        *this = later;
        return;
    }
    if (later.low.y < low.y) low = later.low;
    if (later.high.y > high.y) high = later.high;
    last = later.last;
}

// An even count, at least 2, lets HalveBuckets pair every bucket: 5 becomes 6, and 100 rows then
// take (100 + 5) / 6 = 17 a bucket. buckets_ must stay declared before rowsPerBucket_, which reads
// its size.
DecimatedLine::DecimatedLine(uint64_t rowCount, size_t buckets)
    : buckets_(std::max<size_t>(2, buckets + buckets % 2)),
      rowsPerBucket_(std::max<uint64_t>(1, (rowCount + buckets_.size() - 1) / buckets_.size())) {}

void DecimatedLine::HalveBuckets() {
    const size_t half = buckets_.size() / 2;
    for (size_t i = 0; i < half; ++i) {
        Bucket merged = buckets_[2 * i];
        merged.Merge(buckets_[2 * i + 1]);
        buckets_[i] = merged;
    }
    std::fill(buckets_.begin() + static_cast<std::ptrdiff_t>(half), buckets_.end(), Bucket{});
    rowsPerBucket_ *= 2;
}

void DecimatedLine::Add(const LinePoint &point) {
    while (point.row / rowsPerBucket_ >= buckets_.size()) HalveBuckets();
    buckets_[static_cast<size_t>(point.row / rowsPerBucket_)].Add(point);  // below size(), so it fits
}

std::vector<LinePoint> DecimatedLine::Points() const {
    std::vector<LinePoint> points;
    for (const Bucket &bucket : buckets_) {
        if (bucket.empty) continue;
        LinePoint four[] = {bucket.first, bucket.low, bucket.high, bucket.last};
        std::sort(std::begin(four), std::end(four),
                  [](const LinePoint &a, const LinePoint &b) { return a.row < b.row; });
        // One point may be first, low and last at once; sorting puts its copies side by side, so
        // comparing rows with the previous point drops them.
        for (const LinePoint &point : four)
            if (points.empty() || points.back().row != point.row) points.push_back(point);
    }
    return points;
}

}  // namespace chart
