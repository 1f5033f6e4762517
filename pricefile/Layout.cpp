#include "Layout.h"

#include "Columns.h"
#include "DateColumn.h"
#include "DecimalMark.h"
#include "Dialect.h"
#include "Encoding.h"
#include "HeaderlessFile.h"
#include "OptionNeeded.h"
#include "Symbols.h"
#include "DataError.h"
#include "Location.h"

namespace pricefile {
namespace {

constexpr size_t kMostColumns = 65536;

bool AllQuoted(std::string_view header, char delimiter) {
    if (header.empty()) return false;
    bool quoted = false, fieldStart = true;
    for (char c : header) {
        if (fieldStart && c != '"') return false;
        fieldStart = false;
        if (c == '"') quoted = !quoted;
        else if (c == delimiter && !quoted) fieldStart = true;
    }
    return !fieldStart;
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
        if (!separator && record.line == input.start.line && (separator = SeparatorLine(record.text))) continue;
        break;
    }
    if (record.text.find('\0') != std::string_view::npos)
        throw DataError(Location{source, record.line}.Prefix() +
                        "the header holds NUL bytes: this is UTF-16 without a byte-order mark, or not a text "
                        "file; save it as UTF-8 CSV (or UTF-16 with a byte-order mark)");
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
            throw OptionNeeded(Location{source}.Prefix() +
                               "--no-header: choose the price column by number, for example --column 5");
        layout.names = NumberedNames(fields.size());
        layout.rows = Position{record.offset, record.line};
    } else {
        if (LooksLikeData(fields)) {
            std::string first;
            for (size_t k = 0; k < fields.size() && k < 3; ++k) first += (k ? ", \"" : "\"") + Printable(fields[k]) + "\"";
            throw OptionNeeded(Location{source, record.line}.Prefix() + "the first line holds data (" + first +
                               (fields.size() > 3 ? ", ..." : "") +
                               "), not column names; for a file without a header, say so with --no-header "
                               "and choose the price column by number with --column N");
        }
        for (std::string_view field : fields)
            layout.names.push_back(std::string(Trimmed(utf8 ? std::string(field) : Windows1252ToUtf8(field))));
        layout.rows = reader.Here();
        const size_t n = layout.names.size();
        layout.replacesResults = n > 2 && layout.names[n - 2] == "filter" && layout.names[n - 1] == "oscillator";
    }
    // A name given in the header's own bytes matches too.
    const std::string name = utf8 || IsValidUtf8(wanted) ? wanted : Windows1252ToUtf8(wanted);
    const ColumnChoice choice = ChooseColumn(layout.names, name, source);
    layout.columnNote = choice.note;
    layout.column = choice.index;
    layout.notation.decimal = decimal ? *decimal : DecideDecimalMark(input, layout, separator, layout.decimalNote);
    layout.symbolColumn = ChooseSymbolColumn(layout.names, choices.by, layout.column, source);
    FindDateColumn(input, layout);
    return layout;
}

}  // namespace pricefile
