/*
 * Hands each row's chart x to a callback in ascending time order, holding the x values of one
 * checkpoint block at a time. Row numbers need no second read; times and numbers are parsed again
 * from the first field of each record. When time runs backwards in the file, both the blocks and
 * the rows inside them are walked in reverse.
 */
#include "ChartPositions.h"

#include <limits>
#include <vector>

#include "Numbers.h"

namespace pricefile {

void ForEachChartPosition(const TextInput &input, const Layout &layout, const PriceSeries &series,
                          const TimeOrderPlan &plan, const std::function<void(double x, size_t row)> &at,
                          const std::function<void(size_t blocksDone, size_t blocks)> &progress) {
    const size_t n = series.prices.size();
    constexpr size_t kBlock = PriceSeries::kCheckpointRows;
    // A cell that no longer reads as a number: the file has changed since
    // the first pass, which the caller finds when this pass ends.
    constexpr double kChanged = std::numeric_limits<double>::quiet_NaN();
    if (plan.axis == AxisKind::Rows) {
        for (size_t row = 0; row < n; ++row) at(static_cast<double>(row + 1), row);
        return;
    }
    std::vector<double> block;
    std::vector<std::string_view> fields;
    std::string scratch;
    const size_t blocks = series.checkpoints.size();
    for (size_t k = 0; k < blocks; ++k) {
        // With 3 blocks running backwards, k = 0 reads block 2, the file's last, while progress
        // still counts 1, 2, 3.
        const size_t b = plan.timeRunsBackwards ? blocks - 1 - k : k;
        RecordReader reader(input.bytes, input.name, series.checkpoints[b], layout.delimiter);
        Record record;
        block.clear();
        // Stops at a full block or at row n, so a file that has grown yields no row beyond the
        // series.
        while (block.size() < kBlock && b * kBlock + block.size() < n && reader.Next(record)) {
            if (record.text.empty()) continue;
            SplitFields(record, layout.delimiter, input.name, fields, scratch, 1);
            block.push_back(plan.axis == AxisKind::Time
                                ? series.times.ClockSeconds(fields[0])
                                : ParseNumber(fields[0], layout.notation).value_or(kChanged));
        }
        for (size_t i = 0; i < block.size(); ++i) {
            // Records can only be read forwards, so the block is filled first and then reversed:
            // of 5 values, i = 0 gives j = 4. The row stays in file order, b * kBlock + j.
            const size_t j = plan.timeRunsBackwards ? block.size() - 1 - i : i;
            at(block[j], b * kBlock + j);
        }
        progress(k + 1, blocks);
    }
}

}  // namespace pricefile
