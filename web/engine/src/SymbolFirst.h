// A file of several symbols with one symbol's rows moved ahead of the
// others': the tool charts a file's first symbol, so this is the file whose
// chart is that symbol's. Every row stays, and each symbol's rows keep their
// order, so the file reads as before.
#ifndef TAVREL_ENGINE_SYMBOL_FIRST_H
#define TAVREL_ENGINE_SYMBOL_FIRST_H

#include <string>

#include "Layout.h"
#include "TextInput.h"

namespace engine {

// `input` as UTF-8 text from its start (a byte-order mark included) with the
// data rows of `symbol` in column `symbolColumn` first. Throws DataError.
std::string WithSymbolFirst(const pricefile::TextInput &input, const pricefile::Layout &layout, size_t symbolColumn,
                            const std::string &symbol);

}  // namespace engine

#endif
