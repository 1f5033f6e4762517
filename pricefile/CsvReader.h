// Streaming CSV: records one at a time from a byte source, each with its
// raw bytes and its own line end, so that a row can be written back exactly
// as it stood. Line ends may be LF, CRLF or CR alone, mixed; a quoted field
// may hold any of them. Memory is one buffer of about a megabyte (or the
// longest record, at most 16 MiB: a longer one is an error).
#ifndef TAVREL_PRICEFILE_CSV_READER_H
#define TAVREL_PRICEFILE_CSV_READER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteScan.h"
#include "ByteStream.h"

namespace pricefile {

struct Record {
    std::string_view text;  // without its line end
    std::string_view end;   // "\n", "\r\n", "\r", or "" at the end of the input
    long line = 0;          // the line it starts on, counting from 1
    uint64_t offset = 0;    // of its first byte in the input
    bool hasQuote = false;
};

// Where reading may start again: a record's offset and line.
struct Position {
    uint64_t offset = 0;
    long line = 1;
};

// Finds line ends and quotes with `Scanner` (the fastest of ByteScan.h's, or
// another for tests).
template <class Scanner>
class BasicRecordReader {
public:
    // `source` names the input in messages. A quote opens a field after the
    // delimiter, or after any of , ; tab | while it is not known (0).
    BasicRecordReader(ByteSource &bytes, std::string source, Position start, char delimiter = 0);
    // Over bytes in memory, a copy of them its buffer (no larger); `start` is where they begin.
    BasicRecordReader(std::string_view bytes, std::string source, Position start, char delimiter = 0);

    // The next record, valid until the next call; false at the end. Throws
    // DataError for a quoted field that is never closed.
    bool Next(Record &record);
    // Offset just past the last record returned (from the start of the input).
    uint64_t BytesRead() const { return consumedOffset_; }
    Position Here() const { return {consumedOffset_, line_}; }

private:
    bool Fill();
    bool IsDelimiter(char c) const;
    bool ScanQuoted(size_t from, Record &record, size_t &length, size_t &endLength, long &lines);

    MemorySource none_{{}};  // the source of bytes in memory: read already
    ByteSource &bytes_;
    std::string source_;
    char delimiter_;
    std::vector<char> buffer_;
    size_t begin_ = 0, end_ = 0;  // unread bytes in the buffer
    bool eof_ = false;
    uint64_t consumedOffset_;  // input offset of buffer_[begin_]
    long line_;
};

using RecordReader = BasicRecordReader<FastestScanner>;

// The fields of one record, unquoted, and how many there are: only the first
// `most` are kept in `fields`, so that a row of millions of fields costs no
// memory. `scratch` holds unquoted text and is reused. Throws DataError naming
// the line and column for a quote in the wrong place.
template <class Scanner = FastestScanner>
size_t SplitFields(const Record &record, char delimiter, const std::string &source,
                   std::vector<std::string_view> &fields, std::string &scratch, size_t most = static_cast<size_t>(-1));

// A cell as an error message quotes it: control bytes shown as \xNN.
std::string Printable(std::string_view cell);

}  // namespace pricefile

#endif
