#include "StreamRun.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "../filters/SeriesStream.h"
#include "BlankRow.h"
#include "CsvWriter.h"
#include "DataError.h"
#include "DecimalMark.h"
#include "Dialect.h"
#include "HeaderLine.h"
#include "Location.h"
#include "Numbers.h"
#include "OptionNeeded.h"
#include "Symbols.h"
#include "TimeOrderPlan.h"
#include "Timestamps.h"

namespace pricefile {
namespace {

// The first lines, kept, then the rest of the input as it arrives. Reading
// may start again anywhere in the kept lines, as the layout's passes do.
class KeptThenLive : public ByteSource {
public:
    KeptThenLive(const std::string &kept, ByteSource &live) : kept_(kept), live_(live) {}
    size_t Read(char *into, size_t most) override {
        if (at_ < kept_.size()) {
            const size_t n = std::min(most, kept_.size() - at_);
            std::memcpy(into, kept_.data() + at_, n);
            at_ += n;
            return n;
        }
        return live_.Read(into, most);
    }
    void Restart(uint64_t offset) override {
        if (offset > kept_.size()) throw DataError("cannot read back past the first lines of a stream");
        at_ = static_cast<size_t>(offset);
    }

private:
    const std::string &kept_;
    ByteSource &live_;
    size_t at_ = 0;
};

// The non-blank lines from the start (a sep= line left out), as the header
// search looks at them; `all`: every one, not only as many as it looks at.
std::vector<LeadingLine> LeadingLinesOf(std::string_view text, const TextInput &input, bool all,
                                        std::optional<char> &separator) {
    std::vector<LeadingLine> lines;
    RecordReader reader(text, input.name, input.start);
    Record record;
    while ((all || lines.size() < kLeadingLinesLookedAt) && reader.Next(record)) {
        if (record.text.empty()) continue;
        if (lines.empty() && !separator && record.line == input.start.line && (separator = SeparatorLine(record.text)))
            continue;
        lines.push_back(LeadingLine::Of(record));
    }
    return lines;
}

// Whether a cell of the rows decides the decimal mark, as the batch's first such cell does.
bool MarkShown(const TextInput &input, const Layout &layout) {
    RecordReader reader(input.bytes, input.name, layout.rows, layout.delimiter);
    Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    while (reader.Next(record)) {
        SplitFields(record, layout.delimiter, input.name, fields, scratch, layout.names.size());
        for (std::string_view cell : fields) {
            const MarkEvidence evidence = EvidenceOf(cell);
            if (evidence == MarkEvidence::Point || evidence == MarkEvidence::Comma) return true;
        }
    }
    return false;
}

// The batch takes the decimal mark from the file's first cell that reads with
// one mark only; where the first lines held none, the stream took what the
// batch makes of them without one, which a later row may overturn. Returns
// whether the mark is still open after `fields`: a cell that reads only with
// `mark` shows it; one that reads only with the other mark, or as a different
// number with each, would change what the batch reads, and stops the run
// before its row is written.
bool MarkStillOpen(const std::vector<std::string_view> &fields, char mark, const Location &row,
                   const std::vector<std::string> &names) {
    const char other = mark == '.' ? ',' : '.';
    size_t either = fields.size();
    for (size_t k = 0; k < fields.size(); ++k) {
        const MarkEvidence evidence = EvidenceOf(fields[k]);
        if (evidence == MarkEvidence::Either && either == fields.size()) either = k;
        if (evidence != MarkEvidence::Point && evidence != MarkEvidence::Comma) continue;
        const char shown = evidence == MarkEvidence::Point ? '.' : ',';
        if (shown == mark) return false;
        throw OptionNeeded(row.AtColumn(k + 1, names[k]).Prefix() + "\"" + Printable(Trimmed(fields[k])) +
                               "\" reads only with '" + std::string(1, shown) +
                               "' as the decimal mark, but no cell before it showed the mark and the rows so far "
                               "were read with '" +
                               std::string(1, mark) + "'; say which with " +
                               OptionSlot(Undecided::DecimalMark, std::string(1, shown)) + " or " +
                               OptionSlot(Undecided::DecimalMark, std::string(1, mark)),
                           Undecided::DecimalMark, {".", ","});
    }
    if (either == fields.size()) return true;
    const std::string_view cell = Trimmed(fields[either]);
    const char own = cell.find('.') != std::string_view::npos ? '.' : ',';
    throw OptionNeeded(row.AtColumn(either + 1, names[either]).Prefix() + "\"" + Printable(cell) +
                           "\" reads as a different number with '.' or ',' as the decimal mark, and no cell before "
                           "it showed which (the rows so far were read with '" +
                           std::string(1, mark) + "'); say which with " +
                           OptionSlot(Undecided::DecimalMark, std::string(1, own)) + " or " +
                           OptionSlot(Undecided::DecimalMark, std::string(1, own == mark ? other : mark)),
                       Undecided::DecimalMark, {".", ","});
}

// Lines a quoted field among the first lines may take before the stream stops on it.
constexpr size_t kLinesInAnOpenQuote = 1024;

// Whether `text`, the complete lines read so far (`lines` of them), settles
// the layout as the whole input would: the header search has seen the header
// and the rows that decide it (or all the lines it looks at), and a cell
// shows the decimal mark (or kStreamDecidingLines lines from the header on are
// in). Throws OptionNeeded when the lines the header search looks at hold no
// header.
bool Settles(std::string_view text, size_t lines, const std::string &name, const RunOptions &options) {
    // Too few lines to hold the header and its rows: not read again for each of them.
    const long given = options.layout.headerLine;
    if (lines < static_cast<size_t>(std::max(given, 1L)) + kRowsDecidingHeader) return false;
    const size_t mark = ReadByteOrderMark(text).markLength;
    MemorySource bytes(text);
    const TextInput input{bytes, name, Position{mark, 1}, Encoding::Utf8, mark > 0};
    std::optional<char> separator;
    try {
        const std::vector<LeadingLine> leading = LeadingLinesOf(text, input, given > 0, separator);
        if (given > 0) {
            const auto rows = std::count_if(leading.begin(), leading.end(),
                                            [&](const LeadingLine &line) { return line.line > given; });
            if (static_cast<size_t>(rows) < kRowsDecidingHeader) return false;
        } else {
            const HeaderFinding found =
                FindHeaderLine(leading, options.delimiter ? options.delimiter : separator, name);
            if (leading.size() == kLeadingLinesLookedAt && !found.found)
                throw OptionNeeded(Location{name}.Prefix() + "none of the first " +
                                       std::to_string(kLeadingLinesLookedAt) +
                                       " lines is a header the rows after it fit; give the line of column "
                                       "names with " +
                                       OptionSlot(Undecided::HeaderLine, "N") + ", counting from 1",
                                   Undecided::HeaderLine);
            if (leading.size() < kLeadingLinesLookedAt &&
                !(found.found && found.index + kRowsDecidingHeader < leading.size()))
                return false;
        }
    } catch (const DataError &) {
        // A quoted field still open at the end of the lines so far: it may
        // close on a later line, but not after so many; then the run stops on it.
        return lines >= static_cast<size_t>(std::max(given, 0L)) + kLinesInAnOpenQuote;
    }
    if (options.decimal) return true;
    try {
        bytes.Restart(0);
        const Layout probe = ReadLayout(input, options.delimiter, '.', options.column, options.layout);
        bytes.Restart(0);
        return MarkShown(input, probe) || lines + 2 >= static_cast<size_t>(probe.rows.line) + kStreamDecidingLines;
    } catch (const std::exception &) {
        return true;  // settled otherwise: the run reads the layout again, and stops as this did
    }
}

// Text a row at a time can be: UTF-8 (a byte-order mark or none), not packed.
void CheckEncoding(const std::string &kept, const std::string &name) {
    const MarkedEncoding marked = ReadByteOrderMark(kept);
    if (marked.encoding != Encoding::Utf8)
        throw DataError(name +
                        ": UTF-16 text cannot be followed a row at a time; convert it to UTF-8, or run "
                        "without --stream/--follow");
    if (kept.compare(0, 2, "\x1F\x8B") == 0)
        throw DataError(name +
                        ": gzip data cannot be followed a row at a time; unpack it first (zcat FILE | "
                        "tavrel --stream), or run without --stream/--follow");
}

// The input up to the line that settles the layout (or all of it, when it
// ends before), and what came after it in the same read; `settled` is set to
// the length of the first part.
std::string FirstLines(ByteSource &bytes, const std::string &name, const RunOptions &options, size_t &settled) {
    std::string kept;
    size_t lines = 0;
    char chunk[4096];
    for (;;) {
        const size_t got = bytes.Read(chunk, sizeof chunk);
        if (got == 0) {
            settled = kept.size();
            return kept;
        }
        const size_t from = kept.size();
        kept.append(chunk, got);
        if (from < 3) CheckEncoding(kept, name);
        // Line by line, so that where a read happens to end changes nothing.
        for (size_t i = from; i < kept.size(); ++i)
            if (kept[i] == '\n' && Settles(std::string_view(kept).substr(0, i + 1), ++lines, name, options)) {
                settled = i + 1;
                return kept;
            }
    }
}

}  // namespace

void StreamRun(ByteSource &bytes, const std::string &name, const RunOptions &options, const Note &note,
               const Emit &emit) {
    size_t settled = 0;
    const std::string kept = FirstLines(bytes, name, options, settled);
    const size_t mark = ReadByteOrderMark(kept).markLength;
    MemorySource first(std::string_view(kept).substr(0, settled));
    const TextInput decide{first, name, Position{mark, 1}, Encoding::Utf8, mark > 0};
    const Layout layout = ReadLayout(decide, options.delimiter, options.decimal, options.column, options.layout);
    // Rows after the first lines may still decide the mark, unless a cell of theirs or --decimal did.
    first.Restart(0);
    bool markOpen = !options.decimal && !MarkShown(decide, layout);
    for (const std::string *text : {&layout.headerNote, &layout.columnNote, &layout.decimalNote})
        if (!text->empty()) note(*text);
    // A column only the first rows propose as symbols: the whole file would
    // confirm it or not, and a stream never sees the whole file.
    if (layout.symbolColumn && layout.symbolsByContent)
        throw OptionNeeded(name + ": the column \"" + layout.names[*layout.symbolColumn] +
                               "\" may hold symbols, which only the whole file would confirm; say so with " +
                               OptionFor(Undecided::SymbolColumn, "none") + " or " +
                               OptionFor(Undecided::SymbolColumn, layout.names[*layout.symbolColumn]),
                           Undecided::SymbolColumn, {"none", layout.names[*layout.symbolColumn]});

    std::string out;
    AppendLinesBeforeRows(decide, layout, out);
    emit(out);

    const Location file{name};
    KeptThenLive input(kept, bytes);
    RecordReader reader(input, name, layout.rows, layout.delimiter);
    Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    // One state per symbol, numbered as the symbols first appear; one in all without a symbol column.
    SymbolIds symbols;
    std::vector<tavrel::SeriesStream> streams;
    const bool checkOrder = options.order == ComputeOrder::Time && layout.column != layout.dateColumn;
    TimestampColumn times({layout.timeColumn != layout.dateColumn, layout.datesByName});
    const std::string dates = "the dates in \"" + layout.names[layout.dateColumn] + "\"";
    bool numbersRise = true;  // the date column's cells are numbers that never fall, as the batch's axis
    double lastNumber = -std::numeric_limits<double>::infinity();
    while (reader.Next(record)) {
        out.clear();
        if (IsBlankRecord(record, layout.delimiter)) {
            out.append(record.text);
            out.append(record.end);
            emit(out);
            continue;
        }
        const size_t count = SplitFields(record, layout.delimiter, name, fields, scratch, layout.names.size());
        if (count != layout.names.size())
            throw DataError(file.AtLine(record.line).Prefix() + "the row has " + std::to_string(count) +
                            " fields, the header " + std::to_string(layout.names.size()));
        if (markOpen && record.offset >= settled)
            markOpen = MarkStillOpen(fields, layout.notation.decimal, file.AtLine(record.line), layout.names);
        const uint32_t series = layout.symbolColumn ? symbols.IdOf(fields[*layout.symbolColumn]) : 0;
        if (series == streams.size())
            streams.push_back(tavrel::SeriesStream::Start(options.period, options.highPassPeriod));
        if (checkOrder) {
            times.Learn(fields[layout.dateColumn], fields[layout.timeColumn], series, record.line);
            if (numbersRise) {
                const auto number = ParseNumber(fields[layout.dateColumn], layout.notation);
                numbersRise = number && *number >= lastNumber;
                if (number) lastNumber = *number;
            }
            if (!times.Readable() && (times.AnyRead() || (layout.datesByName && !numbersRise)))
                throw OptionNeeded(name + ": " + OrderUnknown(dates, "cannot be read: " + times.Problem()),
                                   Undecided::Order, {"file"});
            if (times.AnyRead() && times.Order(series) != TimeOrder::Ascending)
                throw DataError(
                    file.AtLine(record.line).Prefix() + "the row is older than the previous row" +
                    (layout.symbolColumn ? " of \"" + Printable(fields[*layout.symbolColumn]) + "\"" : std::string()) +
                    " (\"" + Printable(fields[layout.dateColumn]) +
                    "\"); a stream must bring its rows "
                    "oldest first (" +
                    OptionFor(Undecided::Order, "file") + " computes in arrival order)");
        }
        float price = 0;
        if (ParsePrice(fields[layout.column], layout.notation, price) != NumberProblem::None)
            throw DataError(file.AtLine(record.line).AtColumn(layout.column + 1, layout.names[layout.column]).Prefix() +
                            "\"" + Printable(fields[layout.column]) + "\" is not a finite number (with '" +
                            std::string(1, layout.notation.decimal) + "' as the decimal mark)");
        float filter = 0, oscillator = 0;
        if (streams[series].Push(price, filter, oscillator))
            AppendRowCells(out, record.text, layout, &filter, &oscillator);
        else
            AppendRowCells(out, record.text, layout, nullptr, nullptr);
        out.append(record.end);
        emit(out);
    }
}

}  // namespace pricefile
