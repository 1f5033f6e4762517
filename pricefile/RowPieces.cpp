// The first pass on several threads. The input is cut after a line end,
// without knowing whether that falls inside a quoted field: where the bytes
// can be read anywhere, each worker reads its own piece, from a place fixed in
// advance to the first line end after it; otherwise the calling thread reads
// them in turn. Each piece is read on its own by a worker, and taken in file
// order (by the calling thread, or where it reads the pieces, by the workers
// in turn) only where the rows taken so far end exactly at its start and it
// was read to its end without an open quote. Any other piece (a cut inside
// quotes, an error) is read again in order from where the rows taken end, as
// with one thread: the same rows, the same messages.
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "DataError.h"
#include "OrderedWork.h"
#include "PriceRows.h"
#include "PriceSeries.h"

namespace pricefile {
namespace {

constexpr size_t kPieceBytes = 256 << 10;
constexpr size_t kLongestPiece = 20 << 20;   // beyond the longest record a reader takes
constexpr size_t kOverhangBytes = 16 << 10;  // read past a piece's place at a time, to the line end after it

// Just past the last byte that surely ends a line: LF, or CR before another
// byte than LF (a CR at the end may be the first half of CRLF).
size_t LastLineEnd(std::string_view bytes) {
    for (size_t i = bytes.size(); i-- > 0;) {
        if (bytes[i] == '\n') return i + 1;
        if (bytes[i] == '\r' && i + 1 < bytes.size()) return i + 1;  // bytes[i + 1] is not LF, seen first
    }
    return std::string::npos;
}

// Just past the first byte from `from` on that surely ends a line, as above.
size_t FirstLineEnd(std::string_view bytes, size_t from) {
    for (size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') return i + 1;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] != '\n') return i + 1;
    }
    return std::string::npos;
}

struct Cell {
    uint32_t at = 0, size = 0;  // in the piece's `cells`
};

struct Row {
    float price = 0;
    uint64_t offset = 0;  // in the piece
    long line = 0;        // line ends before it in the piece
    Cell date, time, symbol;
    ReadDates dates;
};

struct Piece {
    size_t index = 0;      // in the order made
    uint64_t takenTo = 0;  // input offset the rows taken reach, after this piece
    size_t rowsTaken = 0;
    std::string in;      // only grown, so that reading into it clears nothing
    size_t begin = 0;    // in `in`, where its first line begins
    size_t length = 0;   // whole lines from `begin`, unless it is the last
    uint64_t start = 0;  // input offset of in[begin]
    uint64_t place = 0;  // input offset of in[0], read by the worker from there
    bool last = false;
    bool blind = false;  // cut where no line end was found
    bool whole = false;  // read to its end, the last record ending in a line end (or the input)
    long lines = 0;
    bool alike = false;  // the rows are in `same`, not in `rows` and `cells`
    AlikeRows same;
    std::vector<Row> rows;
    std::string cells;
};

Cell Keep(std::string &cells, std::string_view text) {
    const Cell cell{static_cast<uint32_t>(cells.size()), static_cast<uint32_t>(text.size())};
    cells.append(text);
    return cell;
}

std::string_view View(const std::string &cells, Cell cell) {
    return std::string_view(cells).substr(cell.at, cell.size);
}

}  // namespace

PriceSeries ReadPriceSeriesInPieces(const TextInput &input, const Layout &layout, const ReportProgress &progress,
                                    unsigned threads) {
    SeriesBuilder series(layout, input.name);
    RowReader taker(layout, input.name);
    input.bytes.Restart(layout.rows.offset);
    Exclusive bytesHeld;  // input.bytes: `make` reads on, a piece read again in order reads from where it starts
    bool moved = false;   // read elsewhere since `make` read last
    uint64_t readTo = layout.rows.offset;  // where `make` reads on
    bool ended = false;
    std::string carry;  // read, after the last cut
    size_t made = 0;
    const bool anywhere = input.bytes.ReadsAnywhere();
    std::atomic<bool> seenEnd{false};  // by a worker reading anywhere

    auto make = [&](Piece &piece) {
        if (anywhere) {
            if (seenEnd) return false;
            piece.index = made;
            piece.place = layout.rows.offset + made++ * uint64_t{kPieceBytes};
            return true;
        }
        if (ended && carry.empty()) return false;
        const Exclusive::Held held(bytesHeld);
        if (moved) input.bytes.Restart(readTo);
        moved = false;
        piece.index = made++;
        piece.begin = 0;
        size_t &length = piece.length;
        length = carry.size();
        if (piece.in.size() < length + kPieceBytes) piece.in.resize(length + kPieceBytes);
        carry.copy(&piece.in[0], length);
        piece.start = readTo - length;
        size_t cut = std::string::npos;
        while (!ended) {
            if (piece.in.size() < length + kPieceBytes) piece.in.resize(length + kPieceBytes);
            const size_t got = input.bytes.Read(&piece.in[length], kPieceBytes);
            length += got;
            readTo += got;
            ended = got == 0;
            if (ended || length < kPieceBytes) continue;
            cut = LastLineEnd(std::string_view(piece.in.data(), length));
            if (cut != std::string::npos || length > kLongestPiece) break;
        }
        piece.blind = !ended && cut == std::string::npos;
        if (ended || cut == std::string::npos) cut = length;  // a piece not whole: read again in order
        carry.assign(piece.in, cut, length - cut);
        length = cut;
        piece.last = ended && carry.empty();
        return length > 0;
    };

    // The rows of the whole input, guessed from the first piece's.
    const uint64_t size = input.bytes.SizeHint();
    auto expectRows = [&](const Piece &piece) {
        if (size <= piece.start + piece.length || piece.length == 0) return;
        const double guess = static_cast<double>(series.Rows()) * static_cast<double>(size - piece.start) /
                             static_cast<double>(piece.length);
        if (guess < static_cast<double>(std::numeric_limits<uint32_t>::max()))
            series.Expect(static_cast<size_t>(guess * 1.0625) + 1);
    };

    // In file order, a piece at a time (on the workers, in turn).
    Position at = layout.rows;  // where the rows taken so far end
    bool stopped = false;       // by an error, which the piece that met it throws
    auto takeInOrder = [&](Piece &piece) {
        const uint64_t end = piece.start + piece.length;
        if (at.offset == piece.start && piece.whole && piece.alike) {
            series.Add(piece.same, at);
            if (piece.index == 0) expectRows(piece);
            at = {end, at.line + piece.lines};
        } else if (at.offset == piece.start && piece.whole) {
            RowCells cells;
            bool first = true;
            for (const Row &row : piece.rows) {
                cells.price = row.price;
                cells.date = View(piece.cells, row.date);
                cells.time = View(piece.cells, row.time);
                cells.symbol = View(piece.cells, row.symbol);
                series.Add(cells, {piece.start + row.offset, at.line + row.line}, row.dates, first);
                first = false;
            }
            if (piece.index == 0) expectRows(piece);
            at = {end, at.line + piece.lines};
        } else if (at.offset < end) {
            const Exclusive::Held held(bytesHeld);
            moved = true;
            input.bytes.Restart(at.offset);
            RecordReader reader(input.bytes, input.name, at, layout.delimiter);
            Record record;
            RowCells cells;
            while (at.offset < end && reader.Next(record)) {
                if (taker.Read(record, cells)) series.Add(cells, {record.offset, record.line});
                at = reader.Here();
            }
        }
        piece.takenTo = at.offset;
        piece.rowsTaken = series.Rows();
    };

    // A piece's bytes from its place: from the first line end after it (the
    // first piece from the first row) to the first line end after the next
    // piece's place, or to the end of the input.
    auto fill = [&](Piece &piece) {
        if (piece.in.size() < kPieceBytes + kOverhangBytes) piece.in.resize(kPieceBytes + kOverhangBytes);
        size_t length = input.bytes.ReadAt(piece.place, &piece.in[0], kPieceBytes);
        bool atEnd = length < kPieceBytes;
        size_t end = std::string::npos;
        while (!atEnd &&
               (end = FirstLineEnd(std::string_view(piece.in.data(), length), kPieceBytes)) == std::string::npos &&
               length < kPieceBytes + kLongestPiece) {
            if (piece.in.size() < length + kOverhangBytes) piece.in.resize(length + kOverhangBytes);
            const size_t got = input.bytes.ReadAt(piece.place + length, &piece.in[length], kOverhangBytes);
            length += got;
            atEnd = got < kOverhangBytes;
        }
        piece.blind = !atEnd && end == std::string::npos;  // no line end: read again in order
        if (end == std::string::npos) end = length;
        if (atEnd) seenEnd = true;
        piece.last = atEnd && end == length;
        size_t begin = 0;
        if (piece.index > 0) {
            begin = FirstLineEnd(std::string_view(piece.in.data(), end), 0);
            if (begin == std::string::npos) begin = end;
        }
        piece.begin = begin;
        piece.length = end - begin;
        piece.start = piece.place + begin;
    };

    // A piece's rows, in `same` while they are alike; false where one is not.
    auto read = [&](Piece &piece, bool alike) {
        piece.alike = alike;
        piece.same.Clear();
        piece.rows.clear();
        piece.cells.clear();
        RecordReader reader(std::string_view(piece.in.data() + piece.begin, piece.length), input.name, {0, 1},
                            layout.delimiter);
        RowReader rows(layout, input.name);
        DateReader dates(layout);
        Record record;
        RowCells cells;
        bool lineEnded = true;
        while (reader.Next(record)) {
            lineEnded = !record.end.empty();
            if (!rows.Read(record, cells)) continue;
            if (alike) {
                if (!piece.same.Add(cells, dates.Read(cells), static_cast<uint32_t>(record.offset),
                                    static_cast<uint32_t>(record.line - 1)))
                    return false;
                continue;
            }
            Row row;
            row.price = cells.price;
            row.offset = record.offset;
            row.line = record.line - 1;
            row.date = Keep(piece.cells, cells.date);
            row.time = Keep(piece.cells, cells.time);
            row.symbol = Keep(piece.cells, cells.symbol);
            row.dates = dates.Read(cells);
            piece.rows.push_back(row);
        }
        piece.lines = reader.Here().line - 1;
        piece.whole = (lineEnded && !piece.blind) || piece.last;
        return true;
    };

    Turns turns;
    auto work = [&](Piece &piece) {
        piece.whole = false;
        std::exception_ptr failure;
        try {
            if (anywhere) fill(piece);
            try {
                if (!read(piece, AlikeRows::Apply(layout))) read(piece, false);
            } catch (const DataError &) {
                // read again in order, which says where
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Where the calling thread reads the pieces, the workers take them in
        // turn, so that it reads on meanwhile; every piece takes its turn, or
        // the pieces after it would wait for ever.
        if (!anywhere)
            turns.InTurn(piece.index, [&] {
                if (stopped || failure) {
                    stopped = true;
                    return;
                }
                try {
                    takeInOrder(piece);
                } catch (...) {
                    stopped = true;
                    throw;
                }
            });
        if (failure) std::rethrow_exception(failure);
    };

    // Otherwise it takes them itself, finding them done one after another.
    auto take = [&](Piece &piece) {
        if (anywhere) takeInOrder(piece);
        progress(piece.takenTo - layout.rows.offset, piece.rowsTaken);
    };
    RunInOrder<Piece>(threads, make, work, take);
    return series.Finish();
}

}  // namespace pricefile
