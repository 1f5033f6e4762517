// How many decimals a price cell is written with: for a readout that shows
// each price with the digits the file gives it.
#ifndef TAVREL_ENGINE_PRICE_DECIMALS_H
#define TAVREL_ENGINE_PRICE_DECIMALS_H

#include <string_view>

namespace engine {

// The decimals of one cell, an exponent counted in (2.5e-5 has 6, 1.5E+3 none, -3).
long CellDecimals(std::string_view cell, char decimalMark);

}  // namespace engine

#endif
