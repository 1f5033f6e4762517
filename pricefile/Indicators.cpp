#include "Indicators.h"

#include <algorithm>

#include "OrderedWork.h"
#include "TavrelFilter.h"

namespace pricefile {

Indicators Compute(std::vector<float> &prices, int32_t period, int32_t highPassPeriod, bool reversed,
                   unsigned threads) {
    if (reversed) std::reverse(prices.begin(), prices.end());
    Indicators out{{}, {}, reversed};
    const auto n = static_cast<int32_t>(prices.size());
    // Each routine is a chain of its own over the same prices: side by side
    // they take the time of the longer, the room for its values made on its thread too.
    auto filter = [&] {
        out.filter.resize(prices.size());
        TavrelFilter(prices.data(), period, n, out.filter.data());
    };
    auto oscillator = [&] {
        out.oscillator.resize(prices.size());
        TavrelOscillator(prices.data(), period, highPassPeriod, n, out.oscillator.data());
    };
    if (threads > 1 && RunBeside(filter, oscillator)) return out;
    filter();
    oscillator();
    return out;
}

}  // namespace pricefile
