/*
 * Finds the header among a file's first lines by comparing the kinds of cells, not their wording.
 * FindHeaderLine walks the lines from the top and hands each to Decide, which splits it and up to
 * eight lines after it with the same delimiter and sorts every cell into empty, number or text.
 * The first line that is no Misfit ends the walk, even when it is Undecided.
 */
#include "HeaderLine.h"

#include <cmath>

#include "DataError.h"
#include "Dialect.h"
#include "Numbers.h"
#include "Timestamps.h"

namespace pricefile {
namespace {

enum class CellKind { Empty, Number, Text };

// Numbers, dates and times of day all count as numbers: what names are not.
CellKind KindOf(std::string_view cell) {
    cell = Trimmed(cell);
    if (cell.empty()) return CellKind::Empty;
    // Both decimal marks are tried because the search is not told which one the file uses.
    if (ParseNumber(cell, Notation{'.'}) || ParseNumber(cell, Notation{','})) return CellKind::Number;
    TimestampColumn date;
    date.Learn(cell);
    if (date.Readable() || !std::isnan(SecondsOfDay(cell))) return CellKind::Number;
    return CellKind::Text;
}

// The kinds of a line's cells; none for a line that does not split (a quote inside a title).
std::optional<std::vector<CellKind>> Kinds(const LeadingLine &line, char delimiter, const std::string &source) {
    if (line.tooLong) return std::nullopt;
    Record record;
    record.text = line.text;
    record.hasQuote = line.hasQuote;
    record.line = line.line;
    std::vector<std::string_view> fields;
    std::string scratch;
    try {
        // The limit is one above the widest line accepted, so Decide can tell 4096 fields from
        // more.
        SplitFields(record, delimiter, source, fields, scratch, kMostFieldsLookedAt + 1);
    } catch (const DataError &) {
        return std::nullopt;
    }
    std::vector<CellKind> kinds;
    for (std::string_view field : fields) kinds.push_back(KindOf(field));
    return kinds;
}

LineKind Decide(const std::vector<LeadingLine> &lines, size_t at, char delimiter, const std::string &source) {
    const auto kinds = Kinds(lines[at], delimiter, source);
    if (!kinds || kinds->size() > kMostFieldsLookedAt) return LineKind::Misfit;
    const std::vector<CellKind> &line = *kinds;
    // The columns that hold numbers in every row after the line.
    std::vector<bool> numeric(line.size(), true), seen(line.size(), false);
    size_t rows = 0;
    for (size_t k = at + 1; k < lines.size() && rows < kRowsDecidingHeader; ++k, ++rows) {
        const auto row = Kinds(lines[k], delimiter, source);
        if (!row || row->size() != line.size()) return LineKind::Misfit;
        for (size_t c = 0; c < line.size(); ++c) {
            numeric[c] = numeric[c] && (*row)[c] != CellKind::Text;
            seen[c] = seen[c] || (*row)[c] == CellKind::Number;
        }
    }
    if (rows == 0) return LineKind::Misfit;
    bool anyNumeric = false, names = true, numbers = false;
    for (size_t c = 0; c < line.size(); ++c) {
        // A column counts only if its rows hold a number and no text; one that is empty throughout
        // says nothing.
        if (!numeric[c] || !seen[c]) continue;
        anyNumeric = true;
        names = names && line[c] != CellKind::Number;
        numbers = numbers || line[c] == CellKind::Number;
    }
    if (!anyNumeric) return LineKind::Misfit;  // the rows after it are no price rows either
    if (names) return LineKind::Names;
    bool data = true;
    for (size_t c = 0; c < line.size(); ++c)
        if (numeric[c] && seen[c]) data = data && line[c] != CellKind::Text;
    // Date,Close over 2024-01-02,10.5 gives Names, another such row gives Data, and a mix such as
    // Date,5 is Undecided.
    return data && numbers ? LineKind::Data : LineKind::Undecided;
}

}  // namespace

bool HoldsText(std::string_view cell) { return KindOf(cell) == CellKind::Text; }

HeaderFinding FindHeaderLine(const std::vector<LeadingLine> &lines, std::optional<char> delimiter,
                             const std::string &source) {
    // The last line is not judged, having no rows after it; adding to `at` keeps an empty list
    // from wrapping below zero.
    for (size_t at = 0; at + 1 < lines.size(); ++at) {
        const char own = delimiter ? *delimiter : DetectDelimiter(lines[at].text);
        const LineKind kind = Decide(lines, at, own, source);
        if (kind != LineKind::Misfit) return {at, kind, true};
    }
    return {};
}

}  // namespace pricefile
