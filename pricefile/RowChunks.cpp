#include "RowChunks.h"

#include <string>

#include "CsvWriter.h"
#include "Encoding.h"
#include "OrderedWork.h"

namespace pricefile {
namespace {

constexpr uint64_t kPieceBytes = 512 << 10;  // of input a piece holds at least, unless the rows end first

struct Piece {
    std::string in, out, converted;
    long line = 0;
    size_t firstRow = 0, rows = 0, rowsFound = 0;
    uint64_t end = 0;  // input offset just past the piece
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
    bool changed = false;
    auto make = [&](Piece &piece) {
        if (next == last || changed) return false;
        size_t stop = next + 1;
        while (stop < last && marks[stop].offset - at.offset < kPieceBytes) ++stop;
        piece.in.resize(static_cast<size_t>(marks[stop].offset - at.offset));
        size_t got = 0;
        while (got < piece.in.size()) {
            const size_t read = input.bytes.Read(&piece.in[got], piece.in.size() - got);
            if (read == 0) break;
            got += read;
        }
        piece.in.resize(got);  // a short piece has too few rows: the input changed
        piece.line = at.line;
        piece.firstRow = next * chunks.rowsEach;
        piece.rows = (stop - next) * chunks.rowsEach;
        piece.end = marks[stop].offset;
        at = marks[stop];
        next = stop;
        return true;
    };
    auto work = [&](Piece &piece) {
        piece.out.clear();
        piece.rowsFound = AppendRows(piece.in, piece.line, input.name, layout, values, piece.firstRow, piece.out);
        if (input.encoding != Encoding::Utf8) {
            piece.converted.clear();
            AppendAsUtf16(piece.out, input.encoding == Encoding::Utf16BigEndian, piece.converted);
            piece.out.swap(piece.converted);
        }
    };
    auto take = [&](Piece &piece) {
        if (changed || piece.rowsFound != piece.rows) {
            changed = true;
            return;
        }
        output.Write(piece.out.data(), piece.out.size());
        progress(piece.end - layout.rows.offset, piece.firstRow + piece.rows);
    };
    RunInOrder<Piece>(chunks.threads, make, work, take);
    if (changed) return false;
    from = marks[last];
    row = last * chunks.rowsEach;
    return true;
}

}  // namespace pricefile
