/*
 * Guesses how a CSV file is punctuated from one line or cell at a time, keeping no state between
 * calls; an empty result means the text does not settle the question.
 */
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
        // A doubled quote inside a quoted name flips this twice, leaving the state as it was.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        for (size_t k = 0; k < 4; ++k)
            if (c == kCandidates[k]) ++counts[k];
    }
    size_t best = 0;
    // Only a larger count wins, so a tie goes to the earlier candidate.
    for (size_t k = 1; k < 4; ++k)
        if (counts[k] > counts[best]) best = k;
    return kCandidates[best];
}

std::optional<char> DecimalMarkOf(std::string_view cell) {
    size_t dots = 0, commas = 0, lastMark = std::string_view::npos;
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == 'e' || cell[i] == 'E') break;
        if (cell[i] == '.') ++dots;
        if (cell[i] == ',') ++commas;
        if (cell[i] == '.' || cell[i] == ',') lastMark = i;
    }
    // With both marks the later one is the decimal: 1.234,56 gives ','.
    if (dots > 0 && commas > 0) return cell[lastMark];
    if (dots + commas == 0) return std::nullopt;
    const char mark = dots > 0 ? '.' : ',';
    if (dots + commas > 1) return mark == '.' ? ',' : '.';  // a repeated mark groups thousands
    size_t digitsAfter = 0;
    for (size_t i = lastMark + 1; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) ++digitsAfter;
    if (digitsAfter == 3) return std::nullopt;
    return mark;
}

}  // namespace pricefile
