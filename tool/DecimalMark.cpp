/*
 * Works out whether '.' or ',' is the decimal mark of a file. DecideDecimalMark scans the records
 * and asks EvidenceOf about the cells; a cell that parses with just one of the marks ends the scan
 * at once. Failing that, an ambiguous cell is settled by ungrouped digits elsewhere in the file,
 * then by HeaderHint, and if neither helps a UsageError asks for --decimal.
 */
#include "DecimalMark.h"

#include <cstdio>

#include "CsvReader.h"
#include "Errors.h"
#include "Numbers.h"

namespace tool {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Lowers A to Z only and leaves other bytes alone, so accented letters must already match the
// table in HeaderHint.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct Seen {
    std::string cell;
    long line = 0;
    size_t column = 0;
    bool Any() const { return line != 0; }
    void Keep(std::string_view text, long at, size_t index) {
        if (Any()) return;
        cell = std::string(text), line = at, column = index;
    }
    std::string Where(const std::string &source) const {
        return source + ":" + std::to_string(line) + ":" + std::to_string(column + 1);
    }
};

}  // namespace

MarkEvidence EvidenceOf(std::string_view cell) {
    const std::string_view text = Trimmed(cell);
    if (text.empty()) return MarkEvidence::None;
    const auto point = ParseNumber(text, Notation{'.'}), comma = ParseNumber(text, Notation{','});
    if (point && !comma) return MarkEvidence::Point;
    if (comma && !point) return MarkEvidence::Comma;
    if (!point) return MarkEvidence::None;
    if (*point != *comma) return MarkEvidence::Either;
    // Both marks give the same value here. Four to seven bare digits suggest that the file writes
    // thousands without grouping, so 12345 is Ungrouped. 2024 could be a year and 20240131 is too
    // long, so both count as None.
    if (text.size() < 4 || text.size() > 7 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return MarkEvidence::None;
    const bool year = text.size() == 4 && *point >= 1800 && *point <= 2199;
    return year ? MarkEvidence::None : MarkEvidence::Ungrouped;
}

// The sep= line outranks the names. A semicolon there goes with decimal commas, since a comma used
// as the mark is not free to separate fields.
std::optional<char> HeaderHint(const std::vector<std::string> &names, std::optional<char> separatorLine) {
    if (separatorLine == ';') return ',';
    if (separatorLine == ',') return '.';
    static const char *const kCommaLanguages[] = {
        "datum",    "eröffnung", "hoch",   "tief",      "schluss", "schlusskurs", "volumen", "ouverture",
        "clôture",  "plus haut", "plus bas", "fecha",   "apertura", "máximo",     "mínimo",  "cierre",
        "chiusura", "massimo",   "minimo", "slot",      "slotkoers", "koers",     "openingskoers"};
    for (const std::string &name : names)
        for (const char *local : kCommaLanguages)
            if (Lower(name) == local) return ',';
    return std::nullopt;
}

char DecideDecimalMark(const InputFile &input, const Layout &layout, std::optional<char> separatorLine) {
    const std::string &source = input.Name();
    RecordReader reader(input.Descriptor(), source, layout.rows, layout.delimiter);
    Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    Seen either, ungrouped;
    while (reader.Next(record)) {
        if (record.text.empty()) continue;
        SplitFields(record, layout.delimiter, source, fields, scratch);
        for (size_t k = 0; k < fields.size(); ++k) {
            switch (EvidenceOf(fields[k])) {
                case MarkEvidence::Point: return '.';
                case MarkEvidence::Comma: return ',';
                case MarkEvidence::Either: either.Keep(Trimmed(fields[k]), record.line, k); break;
                case MarkEvidence::Ungrouped: ungrouped.Keep(Trimmed(fields[k]), record.line, k); break;
                case MarkEvidence::None: break;
            }
        }
    }
    const std::optional<char> hint = HeaderHint(layout.names, separatorLine);
    // None of the scanned cells changes its value with the mark here, so falling back on the hint
    // or the delimiter cannot alter a number.
    if (!either.Any()) return hint ? *hint : layout.delimiter == ';' ? ',' : '.';
    const char own = either.cell.find('.') != std::string::npos ? '.' : ',';
    const std::string cell = "\"" + Printable(either.cell) + "\" (" + either.Where(source) + ")";
    // If "1,234" is the ambiguous cell and another cell says 12345, thousands appear ungrouped, so
    // the comma is taken as the decimal mark. This comes before the hint, so the data outweighs
    // the header's language.
    if (ungrouped.Any()) {
        std::fprintf(stderr,
                     "tavrel: %s: '%c' read as the decimal mark: %s could also group thousands, but %s writes "
                     "%s without grouping (say otherwise with --decimal)\n",
                     source.c_str(), own, cell.c_str(), ungrouped.Where(source).c_str(), ungrouped.cell.c_str());
        return own;
    }
    if (hint) {
        std::fprintf(stderr, "tavrel: %s: '%c' read as the decimal mark: %s could be read either way, and %s (say "
                     "otherwise with --decimal)\n",
                     source.c_str(), *hint, cell.c_str(),
                     separatorLine ? "the sep= line names that language's list separator"
                                   : "the header is in a language that writes decimal commas");
        return *hint;
    }
    const char other = own == '.' ? ',' : '.';
    throw UsageError(either.Where(source) + ": \"" + Printable(either.cell) + "\" reads as a different number with '" +
                     std::string(1, own) + "' or '" + std::string(1, other) +
                     "' as the decimal mark, and no cell of the file decides which (as 0" + std::string(1, own) +
                     "5 or a number of four digits without grouping would); say which with --decimal " +
                     std::string(1, own) + " or --decimal " + std::string(1, other));
}

}  // namespace tool
