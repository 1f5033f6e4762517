#include "Dialect.h"

#include <algorithm>

#include "QuoteState.h"

namespace pricefile {

std::optional<char> SeparatorLine(std::string_view line) {
    if (line.size() == 5 && line.substr(0, 4) == "sep=") return line[4];
    return std::nullopt;
}

char DetectDelimiter(std::string_view header) {
    constexpr char kCandidates[] = {',', ';', '\t', '|'};
    size_t counts[4] = {};
    // A field starts after any of them, as the reader takes a header whose delimiter it does not know.
    QuoteState state = QuoteState::FieldStart;
    for (char c : header) {
        const size_t k = static_cast<size_t>(std::find(kCandidates, kCandidates + 4, c) - kCandidates);
        state = Step(state, c, k < 4);
        if (k < 4 && state == QuoteState::FieldStart) ++counts[k];
    }
    size_t best = 0;
    for (size_t k = 1; k < 4; ++k)
        if (counts[k] > counts[best]) best = k;
    return kCandidates[best];
}

}  // namespace pricefile
