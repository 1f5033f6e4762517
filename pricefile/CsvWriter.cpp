/*
 * Writes the input back record by record, adding two cells to the header and to each row that is
 * not blank. WriteCsv first copies the lines before the rows, lets WriteRowChunks take rows when
 * there are several threads, and writes what is left itself; AppendRows runs the same steps over
 * bytes in memory. Text is gathered in UTF-8 in the Sink's buffer and converted when it is
 * flushed. Values are matched to rows by counting, or by symbol when groups are given, and a
 * returned count one too high reports rows that do not fit.
 */
#include "CsvWriter.h"

#include <algorithm>
#include <optional>

#include "BlankRow.h"
#include "Encoding.h"
#include "QuoteState.h"
#include "RowChunks.h"
#include "Symbols.h"
#include "TavrelFilter.h"

namespace pricefile {
namespace {

constexpr size_t kProgressEvery = 4096;

// Buffered writes, in the input's encoding.
class Sink {
public:
    Sink(ByteSink &output, Encoding encoding) : output_(output), encoding_(encoding) {
        buffer_.reserve(kFlushAt + 4096);
    }
    // Callers append here directly and must end with Flush, since no destructor writes what is
    // left.
    std::string &Buffer() { return buffer_; }
    void EndRecord() {
        if (buffer_.size() >= kFlushAt) Flush();
    }
    void Flush() {
        if (encoding_ == Encoding::Utf8) {
            output_.Write(buffer_.data(), buffer_.size());
        } else {
            converted_.clear();
            AppendAsUtf16(buffer_, encoding_ == Encoding::Utf16BigEndian, converted_);
            output_.Write(converted_.data(), converted_.size());
        }
        buffer_.clear();
    }

private:
    static constexpr size_t kFlushAt = 1 << 20;
    ByteSink &output_;
    Encoding encoding_;
    std::string buffer_, converted_;
};

// The length of the first `fields` fields of a record, without the delimiter
// after them. The record is well formed: the first pass split it.
size_t LengthOfFields(std::string_view text, char delimiter, size_t fields) {
    if (text.find('"') == std::string_view::npos) {  // most rows: every delimiter ends a field
        // With "a,b,c,d" and fields 2, the second delimiter brings the count to 0 and 3 is
        // returned, the length of "a,b". fields must be at least 1.
        for (size_t at = text.find(delimiter); at != std::string_view::npos; at = text.find(delimiter, at + 1))
            if (--fields == 0) return at;
        return text.size();
    }
    QuoteState state = QuoteState::FieldStart;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool isDelimiter = text[i] == delimiter;
        state = Step(state, text[i], isDelimiter);
        // A delimiter inside quotes does not lead to FieldStart, so "1,5",2 with fields 1 gives 5,
        // not 2.
        if (isDelimiter && state == QuoteState::FieldStart && --fields == 0) return i;
    }
    return text.size();
}

// A record without the results of an earlier run, which new ones replace.
std::string_view Kept(std::string_view text, const Layout &layout) {
    // The last two names are the earlier results: of five columns three are kept, and the two new
    // cells bring them back to five. A shorter row stays whole.
    if (!layout.replacesResults) return text;
    return text.substr(0, LengthOfFields(text, layout.delimiter, layout.names.size() - 2));
}

void AppendCell(std::string &out, const char *text, const Layout &layout) {
    out += layout.delimiter;
    const bool quote = layout.quoteNewCells && *text != '\0';
    if (quote) out += '"';
    out += text;
    if (quote) out += '"';
}

// Writes the delimiter and one value at `at`, returns the end.
char *PutValue(char *at, float value, const Layout &layout) {
    *at++ = layout.delimiter;
    // In a comma-delimited file with decimal commas, 0.5 must become "0,5", or it would read back
    // as two cells.
    const bool quote = layout.quoteNewCells || layout.notation.decimal == layout.delimiter;
    if (quote) *at++ = '"';
    char *const start = at;
    at = PutShortestDecimal(value, at);
    if (layout.notation.decimal != '.') std::replace(start, at, '.', layout.notation.decimal);
    if (quote) *at++ = '"';
    return at;
}

void AppendRow(std::string &out, const Record &record, const Layout &layout, const Indicators &values, size_t at,
               bool written) {
    if (written)
        AppendRowCells(out, record.text, layout, &values.filter[at], &values.oscillator[at]);
    else
        AppendRowCells(out, record.text, layout, nullptr, nullptr);
}

}  // namespace

void AppendLinesBeforeRows(const TextInput &input, const Layout &layout, std::string &out) {
    // UTF-16 output gets the mark even where the input had none; it is put here in UTF-8 and
    // converted with the rest.
    if (input.encoding != Encoding::Utf8 || input.byteOrderMark) out += kUtf8ByteOrderMark;
    // The sep= line, blank lines, lines above the header, the header.
    RecordReader reader(input.bytes, input.name, input.start);
    Record record;
    // The offset is tested before Next, so that no data row is read here. With a header, the
    // record that ends exactly at the first row is that header.
    while (reader.BytesRead() < layout.rows.offset && reader.Next(record)) {
        if (layout.hasHeader && reader.BytesRead() == layout.rows.offset) {
            out.append(Kept(record.text, layout));
            AppendCell(out, "filter", layout);
            AppendCell(out, "oscillator", layout);
        } else {
            out.append(record.text);
        }
        out.append(record.end);
    }
}

void AppendRowCells(std::string &out, std::string_view text, const Layout &layout, const float *filter,
                    const float *oscillator) {
    out.append(Kept(text, layout));
    // filter alone decides for both cells, so oscillator may not be null when filter is given.
    if (filter) {
        char cells[80];
        char *end = PutValue(cells, *filter, layout);
        end = PutValue(end, *oscillator, layout);
        out.append(cells, static_cast<size_t>(end - cells));
    } else {
        AppendCell(out, "", layout);
        AppendCell(out, "", layout);
    }
}

size_t AppendRows(std::string_view bytes, long line, const std::string &name, const Layout &layout,
                  const Indicators &values, size_t row, std::string &out) {
    RecordReader reader(bytes, name, {0, line}, layout.delimiter);
    Record record;
    const size_t first = row;
    while (reader.Next(record)) {
        if (!IsBlankRecord(record, layout.delimiter)) {
            // With 10 values and a start at row 8, a third row is not written and 3 is returned,
            // one more than the 2 left.
            if (row == values.filter.size()) return row - first + 1;
            // Blank records do not advance row, which keeps rows and values in step.
            const size_t at = values.IndexOfRow(row++);
            AppendRow(out, record, layout, values, at, Indicators::IsWritten(at));
        } else {
            out.append(record.text);
        }
        out.append(record.end);
    }
    return row - first;
}

// Every line of the input as it was, the header and the rows with two more cells.
size_t WriteCsv(const TextInput &input, const Layout &layout, const Indicators &values, ByteSink &output,
                const ReportProgress &progress, const SymbolGroups *groups, const RowChunks &chunks) {
    Sink sink(output, input.encoding);
    std::string &out = sink.Buffer();
    AppendLinesBeforeRows(input, layout, out);
    Position from = layout.rows;
    size_t row = 0;
    std::optional<SymbolSlots> slots;
    if (groups) slots.emplace(*groups);
    if (chunks.threads > 1) {
        // The lines gathered so far must reach the output before the rows the threads write.
        sink.Flush();
        if (!WriteRowChunks(input, layout, values, output, progress, chunks, from, row, groups,
                            slots ? &*slots : nullptr))
            return values.filter.size() + 1;
    }
    RecordReader reader(input.bytes, input.name, from, layout.delimiter);
    Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    while (reader.Next(record)) {
        if (IsBlankRecord(record, layout.delimiter)) {  // written back as it is, without values
            out.append(record.text);
            out.append(record.end);
            sink.EndRecord();
            continue;
        }
        if (row == values.filter.size()) return row + 1;
        size_t at = values.IndexOfRow(row);
        bool written = Indicators::IsWritten(at);
        if (slots) {
            const size_t count = SplitFields(record, layout.delimiter, input.name, fields, scratch, groups->column + 1);
            if (count <= groups->column || !slots->Next(fields[groups->column], at, written))
                return values.filter.size() + 1;  // not the rows the values were computed for
        }
        AppendRow(out, record, layout, values, at, written);
        // Bytes are measured from the first row, not from the start of the input.
        if (++row % kProgressEvery == 0) progress(reader.BytesRead() - layout.rows.offset, row);
        out.append(record.end);
        sink.EndRecord();
    }
    sink.Flush();
    return row;
}

}  // namespace pricefile
