#include "Dialect.h"

#include <algorithm>
#include <iterator>

#include "QuoteState.h"

namespace pricefile {

std::optional<char> SeparatorLine(std::string_view line) {
    if (line.size() == 5 && line.substr(0, 4) == "sep=") return line[4];
    return std::nullopt;
}

char DetectDelimiter(std::string_view header) {
    constexpr size_t kCount = std::size(kDelimiterCandidates);
    size_t counts[kCount] = {};
    // A field starts after any of them, as the reader takes a header whose delimiter it does not know.
    QuoteState state = QuoteState::FieldStart;
    for (char c : header) {
        const size_t k = static_cast<size_t>(std::find(kDelimiterCandidates, kDelimiterCandidates + kCount, c) -
                                             kDelimiterCandidates);
        state = Step(state, c, k < kCount);
        if (k < kCount && state == QuoteState::FieldStart) ++counts[k];
    }
    size_t best = 0;
    for (size_t k = 1; k < kCount; ++k)
        if (counts[k] > counts[best]) best = k;
    return kDelimiterCandidates[best];
}

}  // namespace pricefile
