/*
 * Works out a CSV file's layout in one pass of decisions, each resting on those before it.
 * ReadLayout skips blank lines and a separator line, settles which line is the header or first
 * row, splits it, names the columns, and then picks the price column, decimal mark, symbol column
 * and date column. One reader moves forward through the input, while the header search looks ahead
 * with a reader of its own. What the file cannot settle is thrown as OptionNeeded, naming the
 * option that would, and no partly filled layout is returned.
 */
#include "Layout.h"

#include "Columns.h"
#include "DateColumn.h"
#include "DecimalMark.h"
#include "Dialect.h"
#include "Encoding.h"
#include "HeaderLine.h"
#include "HeaderlessFile.h"
#include "OptionNeeded.h"
#include "QuoteState.h"
#include "SymbolColumn.h"
#include "Symbols.h"
#include "DataError.h"
#include "Location.h"

namespace pricefile {
namespace {

constexpr size_t kMostColumns = 65536;

// Each field has to open with a quote: "a","b" passes, "a",b does not. A header that ends in a
// delimiter stops at a field start, so its last field is empty and unquoted and the answer is
// false.
bool AllQuoted(std::string_view header, char delimiter) {
    if (header.empty()) return false;
    QuoteState state = QuoteState::FieldStart;
    for (char c : header) {
        if (state == QuoteState::FieldStart && c != '"') return false;
        state = Step(state, c, c == delimiter);
    }
    return state != QuoteState::FieldStart;
}

// The file's non-blank lines from `first` on, as many as the header search looks at.
std::vector<LeadingLine> LeadingLines(const TextInput &input, const Record &first) {
    std::vector<LeadingLine> lines;
    // A second reader starts at the same record, so the caller's reader stays where it is and can
    // still stop at any of these lines.
    RecordReader reader(input.bytes, input.name, Position{first.offset, first.line});
    Record record;
    while (lines.size() < kLeadingLinesLookedAt && reader.Next(record))
        if (!record.text.empty()) lines.push_back(LeadingLine::Of(record));
    return lines;
}

std::vector<std::string> ColumnNumbers(size_t count) {
    std::vector<std::string> numbers;
    for (size_t k = 1; k <= count; ++k) numbers.push_back(std::to_string(k));
    return numbers;
}

// Reads on to the record that starts on `line`.
void SkipTo(RecordReader &reader, Record &record, long line, const std::string &source) {
    while (record.line < line && reader.Next(record)) {
    }
    if (record.line == line && !record.text.empty()) return;
    throw OptionNeeded(Location{source}.Prefix() + OptionSlot(Undecided::HeaderLine, std::to_string(line)) + ": " +
                           (record.line < line ? "the input ends before that line"
                                               : "that line is blank, or not the start of a line of fields") +
                           "; give the number of the line of column names, counting from 1",
                       Undecided::HeaderLine);
}

std::string FirstFields(const std::vector<std::string_view> &fields) {
    std::string first;
    for (size_t k = 0; k < fields.size() && k < 3; ++k) first += (k ? ", \"" : "\"") + Printable(fields[k]) + "\"";
    return first + (fields.size() > 3 ? ", ..." : "");
}

}  // namespace

Layout ReadLayout(const TextInput &input, std::optional<char> delimiter, std::optional<char> decimal,
                  const std::string &wanted, const LayoutChoices &choices) {
    const std::string &source = input.name;
    RecordReader reader(input.bytes, source, input.start);
    Record record;
    Layout layout;
    std::optional<char> separator;
    for (;;) {
        if (!reader.Next(record)) throw DataError(Location{source}.Prefix() + "empty input, expected a header row");
        if (record.text.empty()) continue;
        // Only the input's very first line can name the separator; further down the same text is
        // an ordinary line.
        if (!separator && record.line == input.start.line && (separator = SeparatorLine(record.text))) continue;
        break;
    }
    // UTF-16 stores a plain letter as two bytes, one of them zero, so this has to be caught before
    // the line is split and its names come out as nonsense.
    if (record.text.find('\0') != std::string_view::npos)
        throw DataError(Location{source, record.line}.Prefix() +
                        "the header holds NUL bytes: this is UTF-16 without a byte-order mark, or not a text "
                        "file; save it as UTF-8 CSV (or UTF-16 with a byte-order mark)");
    // The header is the first line the rows after it take as theirs; the lines above it are written back as they are.
    size_t linesAbove = 0;
    LineKind kind = LineKind::Undecided;
    if (choices.headerLine > 0) {
        if (choices.noHeader)
            throw OptionNeeded(Location{source}.Prefix() + OptionSlot(Undecided::HeaderLine) + " and " +
                                   OptionSlot(Undecided::HeaderLine, "none") +
                                   ": give one of them (the line "
                                   "of column names, or none)",
                               Undecided::HeaderLine);
        // No search is made here and `kind` stays Undecided, so the user's choice of line is not
        // questioned below, even if it holds numbers.
        SkipTo(reader, record, choices.headerLine, source);
    } else {
        const std::vector<LeadingLine> lines = LeadingLines(input, record);
        const HeaderFinding found = FindHeaderLine(lines, delimiter ? delimiter : separator, source);
        // With noHeader only a Data finding may move the start. If the search finds names instead,
        // the first non-blank line is kept as the first row. When nothing was found the index is
        // 0, so the reader stays put as well.
        if (!choices.noHeader || found.kind == LineKind::Data) {
            kind = found.kind;
            linesAbove = found.index;
            if (found.index > 0) SkipTo(reader, record, lines[found.index].line, source);
        }
    }
    // An explicit option beats the separator line, and detection comes last. It looks at the
    // chosen record, not at a title above it.
    layout.delimiter = delimiter ? *delimiter : separator ? *separator : DetectDelimiter(record.text);
    layout.quoteNewCells = AllQuoted(record.text, layout.delimiter);
    std::vector<std::string_view> fields;
    std::string scratch;
    const size_t columns = SplitFields(record, layout.delimiter, source, fields, scratch, kMostColumns + 1);
    if (columns > kMostColumns)
        throw DataError(Location(source, record.line).Prefix() + "the header has " + std::to_string(columns) +
                        " columns, more than a price table has (at most " + std::to_string(kMostColumns) +
                        "); check the delimiter (--delimiter)");
    const bool utf8 = IsValidUtf8(record.text);
    if (choices.noHeader) {
        if (wanted.empty())
            throw OptionNeeded(Location{source}.Prefix() + OptionSlot(Undecided::HeaderLine, "none") +
                                   ": choose the price column by number, for example " +
                                   OptionSlot(Undecided::PriceColumn, "5"),
                               Undecided::PriceColumn, ColumnNumbers(fields.size()));
        layout.names = NumberedNames(fields.size());
        layout.hasHeader = false;
        // Without a header the record just read is itself the first row, so the rows start at it
        // and not after it.
        layout.rows = Position{record.offset, record.line};
        if (linesAbove > 0)
            layout.headerNote = Location{source}.Prefix() + "the rows start on line " + std::to_string(record.line) +
                                "; the " + std::to_string(linesAbove) +
                                (linesAbove == 1 ? " line above it is not a row" : " lines above it are not rows");
    } else {
        // LooksLikeData covers what the search cannot judge, such as a file with a single line,
        // which has no rows to compare with.
        if (kind == LineKind::Data || (choices.headerLine == 0 && LooksLikeData(fields)))
            throw OptionNeeded(
                Location{source, record.line}.Prefix() +
                    (linesAbove == 0 ? "the first line" : "the first line of rows") + " holds data (" +
                    FirstFields(fields) + "), not column names; for a file without a header, say so with " +
                    OptionSlot(Undecided::HeaderLine, "none") + " and choose the price column by number with " +
                    OptionSlot(Undecided::PriceColumn, "N"),
                Undecided::HeaderLine, {"none"});
        if (linesAbove > 0)
            layout.headerNote = Location{source}.Prefix() + "the header is line " + std::to_string(record.line) + " (" +
                                FirstFields(fields) + "); " +
                                (linesAbove == 1 ? std::string("the line above it is a title or a note, kept as it is")
                                                 : "the " + std::to_string(linesAbove) +
                                                       " lines above it are titles or notes, kept as they are") +
                                " (--header-line N takes another)";
        for (std::string_view field : fields)
            layout.names.push_back(std::string(Trimmed(utf8 ? std::string(field) : Windows1252ToUtf8(field))));
        layout.rows = reader.Here();
        const size_t n = layout.names.size();
        // At least one column has to stand before the two results, and the names have to match
        // exactly, lower case included.
        layout.replacesResults = n > 2 && layout.names[n - 2] == "filter" && layout.names[n - 1] == "oscillator";
    }
    // A name given in the header's own bytes matches too.
    const std::string name = utf8 || IsValidUtf8(wanted) ? wanted : Windows1252ToUtf8(wanted);
    const ColumnChoice choice = ChooseColumn(layout.names, name, source);
    layout.columnNote = choice.note;
    layout.column = choice.index;
    // The helpers from here on are handed the layout as filled so far, so the delimiter, the start
    // of the rows and the price column have to be set before these calls.
    layout.notation.decimal = decimal ? *decimal : DecideDecimalMark(input, layout, separator, layout.decimalNote);
    layout.symbolColumn = ChooseSymbolColumn(layout.names, choices.by, layout.column, source);
    const Rows rows = FirstRows(input, layout, kRowsProposingSymbols);
    FindDateColumn(rows, layout);
    // Contents are searched for symbols only when the user said nothing; "none" is not empty, so
    // it turns this off too.
    if (!layout.symbolColumn && choices.by.empty()) FindSymbolsByContent(rows, layout);
    return layout;
}

}  // namespace pricefile
