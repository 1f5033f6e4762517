#include "RowChunks.h"

#include <atomic>
#include <exception>
#include <string>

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
};

}  // namespace

bool WriteRowChunks(const TextInput &input, const Layout &layout, const Indicators &values, ByteSink &output,
                    const ReportProgress &progress, const RowChunks &chunks, Position &from, size_t &row) {
    const std::vector<Position> &marks = *chunks.checkpoints;
    if (marks.size() < 2 || chunks.rowsEach == 0) return true;
    const size_t last = marks.size() - 1;  // the rows from here on are left to the caller
    input.bytes.Restart(layout.rows.offset);
    Position at = layout.rows;
    size_t next = 0;  // the checkpoint the next piece starts at
    std::atomic<bool> changed{false};
    size_t made = 0;
    Turns turns;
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
    auto work = [&](Piece &piece) {
        std::exception_ptr failure;
        try {
            if (anywhere) fill(piece, piece.length);
            piece.out.clear();
            // Room made once for what two values add to each row (more only
            // grows it), not grown to twice what it holds.
            piece.out.reserve(piece.length + piece.rows * kMostAddedBytes);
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
