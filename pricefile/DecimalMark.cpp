/*
 * Reads cells until one of them can be a number with only one of the two marks, and that cell
 * settles the question. EvidenceOf judges a single cell by parsing it both ways; DecideDecimalMark
 * walks the rows and remembers the first ambiguous cell and the first ungrouped number. Those
 * matter only when the rows run out undecided: ungrouped numbers then count before the hint of
 * HeaderHint, and an ambiguous cell with neither to settle it makes the function throw.
 */
#include "DecimalMark.h"

#include "BlankRow.h"
#include "CsvReader.h"
#include "Location.h"
#include "OptionNeeded.h"
#include "Numbers.h"

namespace pricefile {
namespace {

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
    Location Where(const std::string &source) const { return Location(source, line, column + 1); }
};

}  // namespace

MarkEvidence EvidenceOf(std::string_view cell) {
    const std::string_view text = Trimmed(cell);
    if (text.empty()) return MarkEvidence::None;
    const auto point = ParseNumber(text, Notation{'.'}), comma = ParseNumber(text, Notation{','});
    if (point && !comma) return MarkEvidence::Point;
    if (comma && !point) return MarkEvidence::Comma;
    if (!point) return MarkEvidence::None;
    // With a point 1.234 stays 1.234, with a comma it is 1234.
    if (*point != *comma) return MarkEvidence::Either;
    // Both marks give the same value here. 15000 suggests that the file does not group thousands;
    // 950 is too short to show it, and 20240115 is too long to count.
    if (text.size() < 4 || text.size() > 7 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return MarkEvidence::None;
    // 2024 passes as a year and gives no evidence, while 2200 counts as ungrouped.
    const bool year = text.size() == 4 && *point >= 1800 && *point <= 2199;
    return year ? MarkEvidence::None : MarkEvidence::Ungrouped;
}

std::optional<char> HeaderHint(const std::vector<std::string> &names, std::optional<char> separatorLine) {
    // The sep= line is asked first and outweighs the names.
    if (separatorLine == ';') return ',';
    if (separatorLine == ',') return '.';
    static const char *const kCommaLanguages[] = {
        "datum",    "eröffnung", "hoch",   "tief",      "schluss", "schlusskurs", "volumen", "ouverture",
        "clôture",  "plus haut", "plus bas", "fecha",   "apertura", "máximo",     "mínimo",  "cierre",
        "chiusura", "massimo",   "minimo", "slot",      "slotkoers", "koers",     "openingskoers"};
    // One matching name is enough, but it must match as a whole.
    for (const std::string &name : names)
        for (const char *local : kCommaLanguages)
            if (Lower(name) == local) return ',';
    return std::nullopt;
}

char DecideDecimalMark(const TextInput &input, const Layout &layout, std::optional<char> separatorLine,
                       std::string &note) {
    const std::string &source = input.name;
    RecordReader reader(input.bytes, source, layout.rows, layout.delimiter);
    Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    Seen either, ungrouped;
    while (reader.Next(record)) {
        if (IsBlankRowQuick(record.text, layout.delimiter)) continue;
        SplitFields(record, layout.delimiter, source, fields, scratch, layout.names.size());
        for (size_t k = 0; k < fields.size(); ++k) {
            switch (EvidenceOf(fields[k])) {
                // A deciding cell ends the reading at once and leaves note untouched.
                case MarkEvidence::Point: return '.';
                case MarkEvidence::Comma: return ',';
                case MarkEvidence::Either: either.Keep(Trimmed(fields[k]), record.line, k); break;
                case MarkEvidence::Ungrouped: ungrouped.Keep(Trimmed(fields[k]), record.line, k); break;
                case MarkEvidence::None: break;
            }
        }
    }
    const std::optional<char> hint = HeaderHint(layout.names, separatorLine);
    // No cell reads differently with each mark, so the hint or the delimiter is enough and note
    // stays as it was.
    if (!either.Any()) return hint ? *hint : layout.delimiter == ';' ? ',' : '.';
    const char own = either.cell.find('.') != std::string::npos ? '.' : ',';
    const std::string cell = "\"" + Printable(either.cell) + "\" on line " + std::to_string(either.line);
    // A file that writes 15000 plainly is not expected to write 1.234 for 1234, so the mark in
    // that cell is taken as the decimal one.
    if (ungrouped.Any()) {
        note = Location(source).Prefix() + "'" + std::string(1, own) + "' read as the decimal mark: " + cell +
               " could also group thousands, but line " + std::to_string(ungrouped.line) + " writes " +
               ungrouped.cell + " without grouping (say otherwise with --decimal)";
        return own;
    }
    // Under a Schluss header 1.234 is therefore read as 1234, and note says why.
    if (hint) {
        note = Location(source).Prefix() + "'" + std::string(1, *hint) + "' read as the decimal mark: " + cell +
               " could be read either way, and " +
               (separatorLine ? "the sep= line names the list separator of a language that writes decimal commas"
                              : "the header is in a language that writes decimal commas") +
               " (say otherwise with --decimal)";
        return *hint;
    }
    const char other = own == '.' ? ',' : '.';
    throw OptionNeeded(either.Where(source).Prefix() + "\"" + Printable(either.cell) + "\" reads as a different number with '" +
                     std::string(1, own) + "' or '" + std::string(1, other) +
                     "' as the decimal mark, and no cell of the file decides which (as 0" + std::string(1, own) +
                     "5 or a number of four digits without grouping would); say which with --decimal " +
                     std::string(1, own) + " or --decimal " + std::string(1, other));
}

}  // namespace pricefile
