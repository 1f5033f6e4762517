// Writing the input back: every line as it was, the header and each row with
// the two values in the input's own delimiter, decimal mark, quoting, line
// ends and encoding.
#ifndef TAVREL_PRICEFILE_CSV_WRITER_H
#define TAVREL_PRICEFILE_CSV_WRITER_H

#include <string>
#include <string_view>

#include "ByteStream.h"
#include "Indicators.h"
#include "Layout.h"
#include "RowChunks.h"
#include "Symbols.h"
#include "TextInput.h"

namespace pricefile {

// Into `output`, in the input's encoding; returns the number of rows, which
// is one more than the values when the input has grown since they were
// computed (the rest of it is not written). With `groups`, the values are
// found by each row's symbol, and a row that does not fit them (a new symbol,
// one row too many) ends the writing the same way. Throws DataError.
// With `chunks` of more than one thread, the rows up to the last checkpoint
// are written on that many threads, the same bytes.
size_t WriteCsv(const TextInput &input, const Layout &layout, const Indicators &values, ByteSink &output,
                const ReportProgress &progress, const SymbolGroups *groups = nullptr, const RowChunks &chunks = {});

// The rows held in `bytes`, which starts at a row on `line`, as WriteCsv
// writes them, with the values from row `row` on; appended to `out` in UTF-8.
// Returns the rows, one more than the values left when they run out.
size_t AppendRows(std::string_view bytes, long line, const std::string &name, const Layout &layout,
                  const Indicators &values, size_t row, std::string &out);

// The same, a piece at a time: the lines before the rows (in UTF-8), and one
// row's text without its line end, with its values (null: the empty cells).
void AppendLinesBeforeRows(const TextInput &input, const Layout &layout, std::string &out);
void AppendRowCells(std::string &out, std::string_view text, const Layout &layout, const float *filter,
                    const float *oscillator);

}  // namespace pricefile

#endif
