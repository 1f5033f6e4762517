// The first rows of a file, split into their fields: what the layout's
// decisions that need data (the date column, a symbol column) look at.
#ifndef TAVREL_PRICEFILE_FIRST_ROWS_H
#define TAVREL_PRICEFILE_FIRST_ROWS_H

#include <cstddef>
#include <string>
#include <vector>

#include "Layout.h"
#include "TextInput.h"

namespace pricefile {

using Rows = std::vector<std::vector<std::string>>;

// Up to `most` rows after the header, blank rows left out; it stops at a row
// of another width (the first pass says what is wrong with it).
Rows FirstRows(const TextInput &input, const Layout &layout, size_t most);

}  // namespace pricefile

#endif
