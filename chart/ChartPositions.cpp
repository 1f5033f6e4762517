/*
 * Hands out each row's x and source index in plan order by reading the input again from the
 * checkpoints, so that only one block of positions is held at a time. For a file that runs
 * backwards, the blocks are taken last to first and each is emitted in reverse.
 */
#include "ChartPositions.h"

#include <limits>
#include <vector>

#include "BlankRow.h"
#include "Numbers.h"

namespace chart {

using pricefile::AxisKind;
using pricefile::PriceSeries;
using pricefile::Record;
using pricefile::RecordReader;

void ForEachChartPosition(const pricefile::TextInput &input, const pricefile::Layout &layout, const PriceSeries &series,
                          const pricefile::TimeOrderPlan &plan, const std::function<void(double x, size_t row)> &at,
                          const std::function<void(size_t blocksDone, size_t blocks)> &progress,
                          const pricefile::SymbolGroups *groups, size_t symbol) {
    const size_t rows = series.prices.size(), n = groups ? groups->symbols[symbol].count : rows;
    constexpr size_t kBlock = PriceSeries::kCheckpointRows;
    // A cell that no longer reads as a number: the file has changed since
    // the first pass, which the caller finds when this pass ends.
    constexpr double kChanged = std::numeric_limits<double>::quiet_NaN();
    if (plan.axis == AxisKind::Rows) {
        // Nothing is read and progress is not called. Three rows running backwards give x 1, 2, 3
        // for rows 2, 1, 0.
        for (size_t k = 0; k < n; ++k) at(static_cast<double>(k + 1), plan.timeRunsBackwards ? n - 1 - k : k);
        return;
    }
    std::vector<double> block;
    std::vector<size_t> blockRows;  // of the symbol's rows, with groups
    std::vector<std::string_view> fields;
    std::string scratch;
    const size_t blocks = series.checkpoints.size();
    size_t seen = 0;  // the symbol's rows in the blocks read, with groups
    for (size_t k = 0; k < blocks; ++k) {
        const size_t b = plan.timeRunsBackwards ? blocks - 1 - k : k;
        RecordReader reader(input.bytes, input.name, series.checkpoints[b], layout.delimiter);
        Record record;
        block.clear();
        blockRows.clear();
        // With groups, counted from the block's place among the symbol's rows once it is read.
        size_t counted = groups ? 0 : b * kBlock;
        // The count is tested before Next, so the last block ends at the first pass's row total
        // even if more records follow.
        for (size_t read = 0; read < kBlock && b * kBlock + read < rows && reader.Next(record);) {
            if (pricefile::IsBlankRecord(record, layout.delimiter)) continue;
            ++read;
            const bool fits = pricefile::SplitFields(record, layout.delimiter, input.name, fields, scratch,
                                                     layout.names.size()) == layout.names.size();
            // A misfit row names no symbol, so with groups it is skipped; without them it stays as
            // NaN and holds its place. Stopping at n matches keeps the subtraction below from
            // going under zero.
            if (groups && (!fits || fields[groups->column] != groups->symbols[symbol].name || seen + counted == n))
                continue;
            blockRows.push_back(counted++);
            block.push_back(
                !fits ? kChanged
                : plan.axis == AxisKind::Time
                    ? series.times.ClockSeconds(fields[layout.dateColumn], fields[layout.timeColumn])
                    : pricefile::ParseNumber(fields[layout.dateColumn], layout.notation).value_or(kChanged));
        }
        if (groups) {
            // Backwards with n = 10, a first block holding 4 of the symbol's rows gets 10 - 0 - 4
            // = 6, hence rows 6 to 9; a next block of 6 starts at 10 - 4 - 6 = 0.
            const size_t first = plan.timeRunsBackwards ? n - seen - block.size() : seen;
            for (size_t &row : blockRows) row += first;
            seen += block.size();
        }
        // One index picks both x and row, so the pairs survive the reversal.
        for (size_t i = 0; i < block.size(); ++i) {
            const size_t j = plan.timeRunsBackwards ? block.size() - 1 - i : i;
            at(block[j], blockRows[j]);
        }
        progress(k + 1, blocks);
    }
}

}  // namespace chart
