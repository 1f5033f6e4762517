/*
 * Settles whether '.' or ',' is the decimal mark by reading the rows until a cell reads as a
 * number with just one of them. Failing that, DecideDecimalMark weighs the first ambiguous cells
 * against whole numbers written without grouping, first within one column, then together with the
 * sep= line, the header's language and the delimiter. Signs that disagree, or too few of them, end
 * in OptionNeeded, so that the user chooses; a choice that may surprise is explained in note.
 */
#include "DecimalMark.h"

#include "AsciiText.h"
#include "BlankRow.h"
#include "CsvReader.h"
#include "HeaderWords.h"
#include "Location.h"
#include "OptionNeeded.h"
#include "Numbers.h"

namespace pricefile {
namespace {

struct Seen {
    std::string cell;
    // Lines count from 1, so 0 marks that nothing has been kept.
    long line = 0;
    size_t column = 0;
    bool Any() const { return line != 0; }
    void Keep(std::string_view text, long at, size_t index) {
        // The first cell wins, so messages point to the earliest example. The text is copied
        // because the record's views end with the next read.
        if (Any()) return;
        cell = std::string(text), line = at, column = index;
    }
    Location Where(const std::string &source) const { return Location(source, line, column + 1); }
};

}  // namespace

MarkEvidence EvidenceOf(std::string_view cell) {
    const std::string_view text = Trimmed(cell);
    if (text.empty()) return MarkEvidence::None;
    // The cell is read under both marks: 0.5 is a number only with '.', while 1.234 is a fraction
    // above 1 with '.' and 1234 with ','.
    const auto point = ParseNumber(text, Notation{'.'}), comma = ParseNumber(text, Notation{','});
    if (point && !comma) return MarkEvidence::Point;
    if (comma && !point) return MarkEvidence::Comma;
    if (!point) return MarkEvidence::None;
    if (*point != *comma) return MarkEvidence::Either;
    // Both readings agree from here on. 4 to 7 digits alone, such as 5678, show that thousands are
    // not grouped; shorter numbers would have no grouping to leave out.
    if (text.size() < 4 || text.size() > 7 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return MarkEvidence::None;
    // 2024 could be a year, written without grouping in any case, so it proves nothing; 2500 still
    // counts.
    const bool year = text.size() == 4 && *point >= 1800 && *point <= 2199;
    return year ? MarkEvidence::None : MarkEvidence::Ungrouped;
}

std::optional<char> HeaderHint(const std::vector<std::string> &names, std::optional<char> separatorLine) {
    if (separatorLine == ';') return ',';
    if (separatorLine == ',') return '.';
    for (const std::string &name : names)
        if (IsHeaderWord(Lower(name), kCommaLanguage)) return ',';
    return std::nullopt;
}

namespace {

// One sign of what an ambiguous cell means: the mark it stands for and why.
// A supporting sign can confirm or contradict the others, not decide alone.
struct Sign {
    char mark;
    std::string why;
    bool grouping = false;  // `why` says a number is written without grouping
    bool decides = true;
};

std::string Mark(char mark) { return "'" + std::string(1, mark) + "'"; }

// The two choices of a refusal, the cell's own reading first.
std::string EitherMark(char own, char other) {
    return OptionSlot(Undecided::DecimalMark, std::string(1, own)) + " or " +
           OptionSlot(Undecided::DecimalMark, std::string(1, other));
}

std::string Quoted(const Seen &seen) { return "\"" + Printable(seen.cell) + "\" on line " + std::to_string(seen.line); }

// The mark under which the cell's separator is a decimal mark and not grouping: '.' for 1.234, ','
// for 1,234.
char OwnMark(const Seen &seen) { return seen.cell.find('.') != std::string::npos ? '.' : ','; }

std::string WithoutGrouping(const Seen &whole, const Seen &ambiguous) {
    return "line " + std::to_string(whole.line) + " writes " + whole.cell + " without grouping" +
           (whole.column == ambiguous.column ? " in the same column" : "");
}

std::string Decided(const std::string &source, const Seen &ambiguous, const Sign &sign) {
    return Location(source).Prefix() + Mark(sign.mark) + " read as the decimal mark: " + Quoted(ambiguous) +
           (sign.grouping ? " could also group thousands, but " : " could be read either way, and ") + sign.why +
           " (say otherwise with " + OptionOf(Undecided::DecimalMark) + ")";
}

}  // namespace

char DecideDecimalMark(const TextInput &input, const Layout &layout, std::optional<char> separatorLine,
                       std::string &note) {
    const std::string &source = input.name;
    RecordReader reader(input.bytes, source, layout.rows, layout.delimiter);
    Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    Seen either;
    // Per column: its first cell that reads either way, and its first whole
    // number written without grouping.
    std::vector<Seen> eitherIn(layout.names.size()), ungroupedIn(layout.names.size());
    while (reader.Next(record)) {
        if (IsBlankRecord(record, layout.delimiter)) continue;
        SplitFields(record, layout.delimiter, source, fields, scratch, layout.names.size());
        for (size_t k = 0; k < fields.size(); ++k) {
            const MarkEvidence evidence = EvidenceOf(fields[k]);
            // One such cell settles the file, so the rest is not read and later cells are not
            // checked against it.
            if (evidence == MarkEvidence::Point) return '.';
            if (evidence == MarkEvidence::Comma) {
                // Quoted, as a comma-delimited file must quote it: worth saying.
                if (layout.delimiter == ',')
                    note = Location(source).Prefix() +
                           "',' read as the decimal mark although the file is "
                           "comma-delimited: \"" +
                           Printable(Trimmed(fields[k])) + "\" on line " + std::to_string(record.line) +
                           " reads only with it (say otherwise with " + OptionOf(Undecided::DecimalMark) + ")";
                return ',';
            }
            if (k >= eitherIn.size()) continue;
            if (evidence == MarkEvidence::Either) {
                either.Keep(Trimmed(fields[k]), record.line, k);
                eitherIn[k].Keep(Trimmed(fields[k]), record.line, k);
            }
            if (evidence == MarkEvidence::Ungrouped) ungroupedIn[k].Keep(Trimmed(fields[k]), record.line, k);
        }
    }
    const std::optional<char> hint = HeaderHint(layout.names, separatorLine);
    // With no ambiguous cell, a comma-delimited file takes '.' whatever the header hints; then the
    // hint counts, then ';' stands for ','. A tab-delimited file without a hint takes '.'.
    if (!either.Any()) return layout.delimiter == ',' ? '.' : hint ? *hint : layout.delimiter == ';' ? ',' : '.';

    // A column that writes a whole number without grouping groups none of
    // its numbers.
    for (size_t k = 0; k < eitherIn.size(); ++k) {
        // 1.234 and 5678 in one column: 5678 is not grouped, so the point in 1.234 is a decimal
        // mark. This outranks the sep= line.
        if (!eitherIn[k].Any() || !ungroupedIn[k].Any()) continue;
        note = Decided(source, eitherIn[k], {OwnMark(eitherIn[k]), WithoutGrouping(ungroupedIn[k], eitherIn[k]), true});
        return OwnMark(eitherIn[k]);
    }

    // Else every other sign must agree.
    const char own = OwnMark(either), other = own == '.' ? ',' : '.';
    std::vector<Sign> signs;
    if (separatorLine == ';' || separatorLine == ',')
        signs.push_back({separatorLine == ';' ? ',' : '.',
                         separatorLine == ';' ? "the sep= line names the list separator of a language that writes "
                                                "decimal commas"
                                              : "the sep= line names a comma as the list separator"});
    if (HeaderHint(layout.names, std::nullopt))
        signs.push_back({',', "the header is in a language that writes decimal commas"});
    // One such number is enough. Any found here is in a different column from the ambiguous cells,
    // as the loop above would have returned otherwise.
    for (const Seen &whole : ungroupedIn)
        if (whole.Any()) {
            signs.push_back({own, WithoutGrouping(whole, either), true});
            break;
        }
    // A comma-delimited file writes a decimal point unquoted, but must quote
    // a cell with a comma, whichever that comma means; semicolons are the list
    // separator of languages with decimal commas, but not only of theirs.
    if (layout.delimiter == ',') signs.push_back({'.', "the file is comma-delimited", false, own == '.'});
    // Never decides: 1.234 in such a file with no other sign ends in the last refusal, and with an
    // ungrouped 5678 in another column it ends in a disagreement.
    if (layout.delimiter == ';') signs.push_back({',', "the file is semicolon-delimited", false, false});

    // Comparing with the first sign is enough: if all match it, all match each other.
    for (const Sign &sign : signs) {
        if (sign.mark == signs.front().mark) continue;
        const Sign &point = sign.mark == '.' ? sign : signs.front(), &comma = sign.mark == ',' ? sign : signs.front();
        throw OptionNeeded(either.Where(source).Prefix() + "\"" + Printable(either.cell) +
                               "\" reads as a different number with '.' or ',' as the decimal mark, and the file "
                               "disagrees on which: for '.', " +
                               point.why + "; for ',', " + comma.why + "; say which with " + EitherMark(own, other),
                           Undecided::DecimalMark, {".", ","});
    }
    // All signs agree by now, so the first that may decide supplies the reason. The delimiter's
    // signs were added last, which gives the others precedence.
    for (const Sign &sign : signs) {
        if (!sign.decides) continue;
        // A point in a comma-delimited file is how such a file is read: nothing to say.
        if (&sign != &signs.back() || layout.delimiter != ',') note = Decided(source, either, sign);
        return sign.mark;
    }
    // Reached with no sign, or with supporting ones alone, such as 1.234 in a tab-delimited file
    // that holds nothing else to go by.
    throw OptionNeeded(
        either.Where(source).Prefix() + "\"" + Printable(either.cell) + "\" reads as a different number with '" +
            std::string(1, own) + "' or '" + std::string(1, other) +
            "' as the decimal mark, and no cell of the file decides which (as 0" + std::string(1, own) +
            "5 or a number of four digits without grouping would); say which with " + EitherMark(own, other),
        Undecided::DecimalMark, {".", ","});
}

}  // namespace pricefile
