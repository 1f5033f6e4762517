#include "Dialect.h"

namespace pricefile {

std::optional<char> SeparatorLine(std::string_view line) {
    if (line.size() == 5 && line.substr(0, 4) == "sep=") return line[4];
    return std::nullopt;
}

char DetectDelimiter(std::string_view header) {
    constexpr char kCandidates[] = {',', ';', '\t', '|'};
    size_t counts[4] = {};
    bool quoted = false;
    for (char c : header) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        for (size_t k = 0; k < 4; ++k)
            if (c == kCandidates[k]) ++counts[k];
    }
    size_t best = 0;
    for (size_t k = 1; k < 4; ++k)
        if (counts[k] > counts[best]) best = k;
    return kCandidates[best];
}

}  // namespace pricefile
