// A run a row at a time, for a series that grows while it is read (a pipe, a
// file being appended to): each row is written back with its values as soon
// as its line is complete, and nothing is kept of the rows before it.
//
// What the batch learns from the whole file comes from the first lines (or
// from options): the delimiter, the decimal mark, the header and the columns.
// Nothing is written until the lines read settle it as the whole file would:
// the header search has seen the header and the rows that decide it, and a
// cell shows the decimal mark; where the lines the search looks at hold no
// header, the run stops asking for the header's line. Where no cell of the
// first lines showed the mark, a later cell that would read otherwise with
// the other mark stops the run before its row, asking for the mark. The rows of
// each series must come oldest first: a row older than the one before stops
// the run. With a symbol column each symbol is a series of its own, as in the
// batch; a column only the first rows propose as symbols must be named (or
// named away). The values are the batch's, the same bytes per row.
#ifndef TAVREL_PRICEFILE_STREAM_RUN_H
#define TAVREL_PRICEFILE_STREAM_RUN_H

#include <cstddef>
#include <functional>
#include <string>

#include "ByteStream.h"
#include "RunPlan.h"

namespace pricefile {

// Lines from the header on read at most for a cell that shows the decimal
// mark; then the mark is decided as the batch decides it without one, until a
// later cell shows it or stops the run.
constexpr size_t kStreamDecidingLines = 16;

// Takes every piece of output as soon as it is complete (the lines before
// the rows, then one row with its line end); it writes them through.
using Emit = std::function<void(const std::string &bytes)>;

// Reads `bytes` (UTF-8, a read returning what has arrived, 0 at the end) to
// its end. Throws DataError (a bad row, one out of time order) and
// OptionNeeded (a decision the first lines do not settle).
void StreamRun(ByteSource &bytes, const std::string &name, const RunOptions &options, const Note &note,
               const Emit &emit);

}  // namespace pricefile

#endif
