// Writing the input back: every line as it was, the header and each row with
// the two values in the input's own delimiter, decimal mark, quoting, line
// ends and encoding.
#ifndef TAVREL_PRICEFILE_CSV_WRITER_H
#define TAVREL_PRICEFILE_CSV_WRITER_H

#include <string>

#include "Indicators.h"
#include "InputFile.h"
#include "Layout.h"
#include "Progress.h"

namespace pricefile {

// To `descriptor`, which `what` names in messages. Throws DataError.
void WriteCsv(const tool::InputFile &input, const Layout &layout, const Indicators &values, int descriptor,
              const std::string &what, tool::Progress &progress);

}  // namespace pricefile

#endif
