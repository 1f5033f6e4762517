// How many decimals the price column is written with: for a readout that
// shows each price with the digits the file gives it.
#ifndef TAVREL_ENGINE_PRICE_DECIMALS_H
#define TAVREL_ENGINE_PRICE_DECIMALS_H

#include <cstddef>

#include "Layout.h"
#include "Symbols.h"
#include "TextInput.h"

namespace engine {

// The most decimals of the series' prices (the symbol's numbered `symbol`, with groups)
// as written, an exponent counted in (2.5e-5 has 6, 1.5E+3 none), over the
// cells the tool reads as prices; 0 when none has any.
size_t PriceDecimals(const pricefile::TextInput &input, const pricefile::Layout &layout,
                     const pricefile::SymbolGroups *groups, size_t symbol);

}  // namespace engine

#endif
