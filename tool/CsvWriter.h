// Writing the input back: every line as it was, the header and each row with
// the two values in the input's own delimiter, decimal mark, quoting, line
// ends and encoding.
#ifndef TAVREL_TOOL_CSV_WRITER_H
#define TAVREL_TOOL_CSV_WRITER_H

#include <string>

#include "Indicators.h"
#include "InputFile.h"
#include "Layout.h"
#include "Progress.h"

namespace tool {

// To `descriptor`, which `what` names in messages; returns the number of
// rows, which is one more than the values when the input has grown since
// they were computed (the rest of it is not written). Throws DataError.
size_t WriteCsv(const InputFile &input, const Layout &layout, const Indicators &values, int descriptor,
              const std::string &what, Progress &progress);

}  // namespace tool

#endif
