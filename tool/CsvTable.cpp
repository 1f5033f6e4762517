/*
 * Parses CSV text into a header and rows with libcsv, and formats one record back into text.
 * ParseCsv feeds the parser line by line; the parser calls OnField and OnRecordEnd, which gather
 * fields in the Builder passed as context until a record is complete. Malformed input surfaces as
 * DataError.
 */
#include "CsvTable.h"

#include <csv.h>

#include <memory>

namespace tool {
namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";

struct Builder {
    CsvTable table;
    CsvRecord current;
    bool haveHeader = false;
    long line = 1;
};

void OnField(void *data, size_t length, void *context) {
    auto *builder = static_cast<Builder *>(context);
    if (builder->current.fields.empty()) builder->current.line = builder->line;
    builder->current.fields.emplace_back(static_cast<const char *>(data), length);
}

// The first record becomes the header, later ones rows. A fresh CsvRecord afterwards leaves
// `fields` empty, which OnField takes as the sign of a new record.
void OnRecordEnd(int, void *context) {
    auto *builder = static_cast<Builder *>(context);
    if (builder->haveHeader) {
        builder->table.rows.push_back(std::move(builder->current));
    } else {
        builder->table.header = std::move(builder->current);
        builder->haveHeader = true;
    }
    builder->current = CsvRecord{};
}

// Spaces belong to the field: nothing is trimmed.
int NoSpaces(unsigned char) { return 0; }

// csv_free releases the parser's internal buffer, not the csv_parser itself, which lives on
// ParseCsv's stack.
struct ParserDeleter {
    void operator()(csv_parser *parser) const { csv_free(parser); }
};

}  // namespace

CsvTable ParseCsv(const std::string &text, const std::string &source) {
    Builder builder;
    size_t start = 0;
    if (text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
        builder.table.byteOrderMark = true;
        start = kByteOrderMark.size();
    }
    // Only the first line decides: in "a,b\r\n" the '\n' is at index 4 and index 3 holds '\r', so
    // CRLF is chosen.
    const size_t firstLineEnd = text.find('\n', start);
    if (firstLineEnd != std::string::npos && firstLineEnd > start && text[firstLineEnd - 1] == '\r')
        builder.table.lineEnd = "\r\n";

    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) throw DataError("out of memory");
    std::unique_ptr<csv_parser, ParserDeleter> owner(&parser);
    csv_set_space_func(&parser, NoSpaces);

    // One physical line at a time, so that every field knows its line.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        // In strict mode csv_parse stops at the offending byte, so a count below the length passed
        // means an error. A quote left open carries over to the next call.
        if (csv_parse(&parser, text.data() + start, end - start, OnField, OnRecordEnd, &builder) !=
            end - start)
            throw DataError(source + ":" + std::to_string(builder.line) +
                            ": malformed CSV (a quote inside an unquoted field, or text after a "
                            "closing quote)");
        start = end;
        ++builder.line;
    }
    // This also delivers a last record that has no line end, so the header test has to come after
    // it.
    if (csv_fini(&parser, OnField, OnRecordEnd, &builder) != 0)
        throw DataError(source + ": malformed CSV: a quoted field is never closed");
    if (!builder.haveHeader) throw DataError(source + ": empty input, expected a header row");
    return std::move(builder.table);
}

// Quotes inside a quoted field are doubled: a"b becomes "a""b".
std::string FormatCsvRecord(const std::vector<std::string> &fields, const std::string &lineEnd) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        const std::string &field = fields[i];
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            out += field;
            continue;
        }
        out += '"';
        for (char c : field) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out + lineEnd;
}

}  // namespace tool
