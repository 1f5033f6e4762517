// Writing the input back: every line as it was, the header and each row with
// the two values in the input's own delimiter, decimal mark, quoting, line
// ends and encoding.
#ifndef TAVREL_PRICEFILE_CSV_WRITER_H
#define TAVREL_PRICEFILE_CSV_WRITER_H

#include "ByteStream.h"
#include "Indicators.h"
#include "Layout.h"
#include "TextInput.h"

namespace pricefile {

// Into `output`, in the input's encoding; returns the number of rows, which
// is one more than the values when the input has grown since they were
// computed (the rest of it is not written). Throws DataError.
size_t WriteCsv(const TextInput &input, const Layout &layout, const Indicators &values, ByteSink &output,
              const ReportProgress &progress);

}  // namespace pricefile

#endif
