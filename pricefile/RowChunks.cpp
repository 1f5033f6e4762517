#include "RowChunks.h"

#include <atomic>
#include <exception>
#include <string>

#include "BlankRow.h"
#include "CsvWriter.h"
#include "Encoding.h"
#include "OrderedWork.h"

namespace pricefile {
namespace {

constexpr uint64_t kPieceBytes = 256 << 10;           // of input a piece holds at least, unless the rows end first
constexpr size_t kMostAddedBytes = 2 * (1 + 2 + 16);  // two cells: delimiter, quotes, a shortest decimal

struct Piece {
    std::string in, out, converted;  // `in`: its first `length` bytes, only grown
    size_t length = 0;
    long line = 0;
    size_t index = 0;  // in the order made
    size_t firstRow = 0, rows = 0, rowsFound = 0;
    uint64_t start = 0, end = 0;  // input offsets of the piece and just past it
    // With symbols: each row's symbol (in `symbols`, ending at `symbolEnds`),
    // then, in file order, where its values are and whether they were written.
    std::string symbols;
    std::vector<uint32_t> symbolEnds;
    std::vector<size_t> places;
    std::vector<bool> written;
};

// The symbols of a piece's rows (its blank records have none); false where a
// row has too few fields for one (the input changed).
bool ReadSymbols(Piece &piece, const std::string &name, const Layout &layout, size_t column) {
    piece.symbols.clear();
    piece.symbolEnds.clear();
    RecordReader reader(std::string_view(piece.in.data(), piece.length), name, {0, piece.line}, layout.delimiter);
    Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    while (reader.Next(record)) {
        if (IsBlankRecord(record, layout.delimiter)) continue;
        if (SplitFields(record, layout.delimiter, name, fields, scratch, column + 1) <= column) return false;
        piece.symbols.append(fields[column]);
        piece.symbolEnds.push_back(static_cast<uint32_t>(piece.symbols.size()));
    }
    return true;
}

// The rows of a piece with the values at their places, as WriteCsv writes them.
void AppendPlacedRows(const Piece &piece, const std::string &name, const Layout &layout, const Indicators &values,
                      std::string &out) {
    RecordReader reader(std::string_view(piece.in.data(), piece.length), name, {0, piece.line}, layout.delimiter);
    Record record;
    size_t k = 0;
    while (reader.Next(record)) {
        if (IsBlankRecord(record, layout.delimiter)) {
            out.append(record.text);
        } else {
            const size_t at = piece.places[k];
            const bool written = piece.written[k++];
            AppendRowCells(out, record.text, layout, written ? &values.filter[at] : nullptr,
                           written ? &values.oscillator[at] : nullptr);
        }
        out.append(record.end);
    }
}

}  // namespace

bool WriteRowChunks(const TextInput &input, const Layout &layout, const Indicators &values, ByteSink &output,
                    const ReportProgress &progress, const RowChunks &chunks, Position &from, size_t &row,
                    const SymbolGroups *groups, SymbolSlots *slots) {
    const std::vector<Position> &marks = *chunks.checkpoints;
    if (marks.size() < 2 || chunks.rowsEach == 0) return true;
    const size_t last = marks.size() - 1;  // the rows from here on are left to the caller
    input.bytes.Restart(layout.rows.offset);
    Position at = layout.rows;
    size_t next = 0;  // the checkpoint the next piece starts at
    std::atomic<bool> changed{false};
    size_t made = 0;
    Turns turns, placing;
    // Where the bytes can be read anywhere, each worker reads its own piece.
    const bool anywhere = input.bytes.ReadsAnywhere();
    auto fill = [&](Piece &piece, size_t length) {
        if (piece.in.size() < length) piece.in.resize(length);
        if (anywhere) {
            piece.length = input.bytes.ReadAt(piece.start, &piece.in[0], length);
            return;
        }
        size_t got = 0;
        while (got < length) {
            const size_t read = input.bytes.Read(&piece.in[got], length - got);
            if (read == 0) break;
            got += read;
        }
        piece.length = got;  // a short piece has too few rows: the input changed
    };
    auto make = [&](Piece &piece) {
        if (next == last || changed) return false;
        piece.index = made++;
        size_t stop = next + 1;
        while (stop < last && marks[stop].offset - at.offset < kPieceBytes) ++stop;
        piece.start = at.offset;
        piece.length = static_cast<size_t>(marks[stop].offset - at.offset);
        if (!anywhere) fill(piece, piece.length);
        piece.line = at.line;
        piece.firstRow = next * chunks.rowsEach;
        piece.rows = (stop - next) * chunks.rowsEach;
        piece.end = marks[stop].offset;
        at = marks[stop];
        next = stop;
        return true;
    };
    auto put = [&](Piece &piece) {
        if (changed || piece.rowsFound != piece.rows) {
            changed = true;
            return;
        }
        try {
            output.Write(piece.out.data(), piece.out.size());
        } catch (...) {
            changed = true;  // nothing more is written after a failed write
            throw;
        }
    };
    // With symbols: the symbols read, the places found in file order (a
    // step in turn, however the reading went, or the pieces after it would
    // wait for ever), the rows written.
    auto writePlaced = [&](Piece &piece) {
        std::exception_ptr failure;
        bool read = false;
        try {
            read = ReadSymbols(piece, input.name, layout, groups->column);
        } catch (...) {
            failure = std::current_exception();
        }
        bool placed = false;
        placing.InTurn(piece.index, [&] {
            if (failure || !read || changed) return;
            const size_t rows = piece.symbolEnds.size();
            piece.places.resize(rows);
            piece.written.resize(rows);
            for (size_t k = 0, begin = 0; k < rows; begin = piece.symbolEnds[k++]) {
                bool written = false;
                if (!slots->Next(std::string_view(piece.symbols).substr(begin, piece.symbolEnds[k] - begin),
                                 piece.places[k], written))
                    return;  // not the rows the values were computed for
                piece.written[k] = written;
            }
            placed = true;
        });
        if (failure) std::rethrow_exception(failure);
        piece.rowsFound = placed ? piece.symbolEnds.size() : piece.rows + 1;
        if (placed) AppendPlacedRows(piece, input.name, layout, values, piece.out);
    };
    auto work = [&](Piece &piece) {
        std::exception_ptr failure;
        try {
            if (anywhere) fill(piece, piece.length);
            piece.out.clear();
            // Room made once for what two values add to each row (more only
            // grows it), not grown to twice what it holds.
            piece.out.reserve(piece.length + piece.rows * kMostAddedBytes);
            if (slots)
                writePlaced(piece);
            else
                piece.rowsFound = AppendRows(std::string_view(piece.in.data(), piece.length), piece.line, input.name,
                                             layout, values, piece.firstRow, piece.out);
            if (input.encoding != Encoding::Utf8) {
                piece.converted.clear();
                AppendAsUtf16(piece.out, input.encoding == Encoding::Utf16BigEndian, piece.converted);
                piece.out.swap(piece.converted);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Where the calling thread reads the pieces, the workers put them
        // out, in turn, so that it reads on meanwhile; every piece takes its
        // turn, or the pieces after it would wait for ever.
        if (!anywhere)
            turns.InTurn(piece.index, [&] {
                if (failure)
                    changed = true;
                else
                    put(piece);
            });
        if (failure) std::rethrow_exception(failure);
    };
    // Otherwise it puts them out itself: it has nothing else to do, and
    // finds them done one after another, where a worker would wait to be woken for each.
    auto take = [&](Piece &piece) {
        if (anywhere) put(piece);
        if (!changed) progress(piece.end - layout.rows.offset, piece.firstRow + piece.rows);
    };
    RunInOrder<Piece>(chunks.threads, make, work, take);
    if (changed) return false;
    from = marks[last];
    row = last * chunks.rowsEach;
    return true;
}

}  // namespace pricefile
