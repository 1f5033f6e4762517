// Writing the rows on several threads: the input cut where the first pass
// found rows starting (its checkpoints, so never inside a quoted field), the
// pieces read in order, written with their values in parallel, and put out in
// order.
#ifndef TAVREL_PRICEFILE_ROW_CHUNKS_H
#define TAVREL_PRICEFILE_ROW_CHUNKS_H

#include <cstddef>
#include <vector>

#include "ByteStream.h"
#include "CsvReader.h"
#include "Indicators.h"
#include "Layout.h"
#include "Symbols.h"
#include "TextInput.h"

namespace pricefile {

struct RowChunks {
    const std::vector<Position> *checkpoints = nullptr;  // of every `rowsEach`-th row, from the first
    size_t rowsEach = 0;
    unsigned threads = 1;
};

// The rows from `layout.rows` to the last checkpoint into `output`, in the
// input's encoding; then `from` and `row` say where the rest begins. False
// when the input no longer has the rows between the checkpoints (it changed).
// With `slots`, each row's values are found by its symbol (in the column
// `groups` names), the slots taken in file order, and left where the rest begins.
bool WriteRowChunks(const TextInput &input, const Layout &layout, const Indicators &values, ByteSink &output,
                    const ReportProgress &progress, const RowChunks &chunks, Position &from, size_t &row,
                    const SymbolGroups *groups = nullptr, SymbolSlots *slots = nullptr);

}  // namespace pricefile

#endif
