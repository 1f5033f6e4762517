#include "Indicators.h"

#include <algorithm>

#include "TavrelFilter.h"

namespace pricefile {

Indicators Compute(std::vector<float> &prices, int32_t period, int32_t highPassPeriod, bool reversed) {
    if (reversed) std::reverse(prices.begin(), prices.end());
    Indicators out{std::vector<float>(prices.size()), std::vector<float>(prices.size()), reversed};
    const auto n = static_cast<int32_t>(prices.size());
    TavrelFilter(prices.data(), period, n, out.filter.data());
    TavrelOscillator(prices.data(), period, highPassPeriod, n, out.oscillator.data());
    return out;
}

}  // namespace pricefile
