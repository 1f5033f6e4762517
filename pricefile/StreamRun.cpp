#include "StreamRun.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "../filters/SeriesStream.h"
#include "BlankRow.h"
#include "CsvWriter.h"
#include "DataError.h"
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

// Up to and including the kStreamDecidingLines-th line end, or all of a shorter input.
std::string FirstLines(ByteSource &bytes) {
    std::string kept;
    size_t lines = 0;
    char chunk[4096];
    while (lines < kStreamDecidingLines) {
        const size_t got = bytes.Read(chunk, sizeof chunk);
        if (got == 0) return kept;
        for (size_t i = 0; i < got; ++i) {
            kept += chunk[i];
            if (chunk[i] == '\n' && ++lines == kStreamDecidingLines) {
                // What came after is the start of the next lines: kept too.
                kept.append(chunk + i + 1, got - i - 1);
                break;
            }
        }
    }
    return kept;
}

// The length of the text's UTF-8 byte-order mark, 0 without one.
size_t CheckEncoding(const std::string &kept, const std::string &name) {
    const MarkedEncoding marked = ReadByteOrderMark(kept);
    if (marked.encoding != Encoding::Utf8)
        throw DataError(name +
                        ": UTF-16 text cannot be followed a row at a time; convert it to UTF-8, or run "
                        "without --stream/--follow");
    if (kept.compare(0, 2, "\x1F\x8B") == 0)
        throw DataError(name +
                        ": gzip data cannot be followed a row at a time; unpack it first (zcat FILE | "
                        "tavrel --stream), or run without --stream/--follow");
    return marked.markLength;
}

}  // namespace

void StreamRun(ByteSource &bytes, const std::string &name, const RunOptions &options, const Note &note,
               const Emit &emit) {
    const std::string kept = FirstLines(bytes);
    const size_t mark = CheckEncoding(kept, name);
    MemorySource first(kept);
    const TextInput decide{first, name, Position{mark, 1}, Encoding::Utf8, mark > 0};
    const Layout layout = ReadLayout(decide, options.delimiter, options.decimal, options.column, options.layout);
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
