/*
 * Cuts a byte stream into records and a record into fields, copying field text only where quotes
 * have to be removed. Next searches the buffer from begin_ for a line end or a quote, and a record
 * in which the quote comes first goes on to ScanQuoted. When the buffer ends before the record
 * does, Fill moves the unread bytes to the front, reads more, and the record is scanned again from
 * its start. SplitFields works on a finished record and relies on its hasQuote flag; it, not the
 * reader, rejects misplaced quotes.
 */
#include "CsvReader.h"

#include <cstring>

#include "ByteScan.h"
#include "DataError.h"
#include "Dialect.h"
#include "Location.h"

namespace pricefile {
namespace {

constexpr size_t kChunk = 1 << 20;
constexpr size_t kLongestLine = 16 << 20;  // a record, however many lines it spans

const char *Find(const char *from, const char *to, char c) {
    return static_cast<const char *>(std::memchr(from, c, static_cast<size_t>(to - from)));
}

}  // namespace

template <class Scanner>
BasicRecordReader<Scanner>::BasicRecordReader(ByteSource &bytes, std::string source, Position start, char delimiter)
    : bytes_(bytes),
      source_(std::move(source)),
      delimiter_(delimiter),
      buffer_(kChunk),
      consumedOffset_(start.offset),
      line_(start.line) {
    bytes_.Restart(start.offset);
}

// With eof_ set from the outset, Fill returns before it touches the source, and a last record
// without a line end counts as complete at once.
template <class Scanner>
BasicRecordReader<Scanner>::BasicRecordReader(std::string_view bytes, std::string source, Position start,
                                              char delimiter)
    : bytes_(none_),
      source_(std::move(source)),
      delimiter_(delimiter),
      buffer_(bytes.begin(), bytes.end()),
      end_(bytes.size()),
      eof_(true),
      consumedOffset_(start.offset),
      line_(start.line) {}

// Moves the unread bytes to the front and reads more; false at the end of the input.
template <class Scanner>
bool BasicRecordReader<Scanner>::Fill() {
    if (eof_) return false;
    if (begin_ > 0) {
        // The ranges may overlap, hence memmove. consumedOffset_ stays as it is, since the byte it
        // describes has only moved to index 0. Views from the last record are overwritten here.
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // Still full after the move means that one unfinished record fills the buffer. Without the
    // growth Read would be asked for zero bytes, and its zero would pass for the end of the input.
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const size_t got = bytes_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (got == 0) {
        // Next scans once more after this: a trailing CR or an unended line, undecided until now,
        // becomes a whole record.
        eof_ = true;
        return false;
    }
    end_ += got;
    return true;
}

// A record holding a quote: walked byte by byte, since line ends inside
// quotes belong to the field. QuoteState's rules, written out for speed (the
// table's lookups cost this loop a few percent on quoted files); the
// reader's tests hold the two to the same records. False when the buffer
// ends first.
template <class Scanner>
bool BasicRecordReader<Scanner>::ScanQuoted(size_t from, Record &record, size_t &length, size_t &endLength,
                                            long &lines) {
    const char *data = buffer_.data();
    bool quoted = false;
    long quoteLine = line_;
    size_t closedAt = from - 1;
    lines = 0;
    for (size_t i = from; i < end_; ++i) {
        const char c = data[i];
        if (c == '"') {
            // A quote opens a field only at its start (or doubled, inside one);
            // elsewhere it is stray, and the field splitter says so.
            if (quoted) {
                quoted = false;
                // A doubled quote is a close and an immediate reopening: in "a""b" the quote at 2
                // closes, the one at 3 follows closedAt and opens again, and the one at 5 closes
                // the field.
                closedAt = i;
            } else if (i == from || closedAt == i - 1 || IsDelimiter(data[i - 1])) {
                quoted = true;
                quoteLine = line_ + lines;
            }
        } else if (c == '\n' || c == '\r') {
            const bool crlf = c == '\r' && i + 1 < end_ && data[i + 1] == '\n';
            // Returning early makes the caller read more; deciding now could split a CRLF and
            // leave its LF as an empty record.
            if (c == '\r' && i + 1 == end_ && !eof_) return false;  // CR or CRLF: not known yet
            if (!quoted) {
                length = i - from;
                endLength = crlf ? 2 : 1;
                return true;
            }
            ++lines;
            if (crlf) ++i;
        }
    }
    // An open quote is an error only once the input has ended; before that its closing quote may
    // still be unread.
    if (!eof_) return false;
    if (quoted)
        throw DataError(Location{source_, quoteLine}.Prefix() +
                        "a quoted field opened on this line is never closed (add the closing quote, and double "
                        "any quote inside the field)");
    (void)record;
    length = end_ - from;
    endLength = 0;
    return true;
}

template <class Scanner>
bool BasicRecordReader<Scanner>::IsDelimiter(char c) const {
    return delimiter_ ? c == delimiter_ : IsDelimiterCandidate(c);
}

template <class Scanner>
bool BasicRecordReader<Scanner>::Next(Record &record) {
    for (;;) {
        if (begin_ == end_ && !Fill()) return false;
        const char *data = buffer_.data();
        const char *start = data + begin_, *stop = data + end_;
        const char *special = Scanner::FindLineEndOrQuote(start, stop);
        size_t length = static_cast<size_t>(special - start), endLength = 0;
        long inner = 0;
        bool complete = true;
        const bool hasQuote = special < stop && *special == '"';
        if (hasQuote) {
            complete = ScanQuoted(begin_, record, length, endLength, inner);
        } else if (special == stop) {
            complete = eof_;  // the last record has no line end
        } else if (*special == '\n') {
            endLength = 1;
        } else if (special + 1 < stop) {
            endLength = special[1] == '\n' ? 2 : 1;
        } else {
            complete = eof_;  // CR at the end of the buffer: CRLF or CR, not known yet
            endLength = 1;
        }
        if (!complete) {
            if (end_ - begin_ >= kLongestLine)
                throw DataError(Location(source_, line_).Prefix() + "a line longer than " +
                                std::to_string(kLongestLine >> 20) +
                                " MiB; this is not a CSV price file, or a quote opened on this line is never closed");
            // The result can be ignored: at the end of the input Fill sets eof_, and the next
            // round completes the record.
            Fill();
            continue;
        }
        record.text = std::string_view(start, length);
        record.end = std::string_view(start + length, endLength);
        record.line = line_;
        record.offset = consumedOffset_;
        record.hasQuote = hasQuote;
        // A record with one line break inside quotes and a line end of its own moves line_ on by
        // 2; a last one without a line end does not count its own.
        line_ += inner + (endLength > 0 ? 1 : 0);
        begin_ += length + endLength;
        consumedOffset_ += length + endLength;
        return true;
    }
}

template <class Scanner>
size_t SplitFields(const Record &record, char delimiter, const std::string &source,
                   std::vector<std::string_view> &fields, std::string &scratch, size_t most) {
    fields.clear();
    size_t count = 0;
    auto keep = [&](const char *text, size_t length) {
        if (++count <= most) fields.emplace_back(text, length);
    };
    const char *at = record.text.data(), *stop = at + record.text.size();
    if (!record.hasQuote) {
        Scanner::ForEachByte(at, stop, delimiter, [&](const char *found) {
            keep(at, static_cast<size_t>(found - at));
            at = found + 1;
        });
        // The field after the last delimiter: "a," gives two fields, the second empty, and an
        // empty record gives one.
        keep(at, static_cast<size_t>(stop - at));
        return count;
    }
    scratch.clear();
    scratch.reserve(record.text.size());  // never reallocated below: the views stay valid
    auto where = [&](const char *c, size_t column) {
        long line = record.line;
        for (const char *p = record.text.data(); p < c; ++p)
            if (*p == '\n' || (*p == '\r' && (p + 1 == stop || p[1] != '\n'))) ++line;
        return Location{source, line, column}.Prefix();
    };
    for (;;) {
        if (at < stop && *at == '"') {
            // Quoted fields of one record lie one after another in scratch, so each notes where
            // its own text begins.
            const size_t first = scratch.size();
            ++at;
            for (;;) {
                const char *quote = Find(at, stop, '"');
                if (!quote)
                    throw DataError(where(at, count + 1) + "a quoted field is never closed (add the closing quote)");
                scratch.append(at, static_cast<size_t>(quote - at));  // the reader saw it closed
                at = quote + 1;
                if (at < stop && *at == '"') {
                    scratch += '"';
                    ++at;
                    continue;
                }
                break;
            }
            keep(scratch.data() + first, scratch.size() - first);
            if (at == stop) return count;
            if (*at != delimiter)
                throw DataError(where(at, count) +
                                "text after a closing quote (a quoted field must end at the "
                                "delimiter; double a quote that belongs to the field)");
            // After "a", this leaves at equal to stop, and the next round adds the empty last
            // field.
            ++at;
            continue;
        }
        const char *next = Find(at, stop, delimiter);
        const char *fieldEnd = next ? next : stop;
        if (const char *quote = Find(at, fieldEnd, '"'))
            throw DataError(where(quote, count + 1) +
                            "a quote inside an unquoted field (quote the whole field and double "
                            "the quote inside it)");
        keep(at, static_cast<size_t>(fieldEnd - at));
        if (!next) return count;
        at = next + 1;
    }
}

// The template bodies are in this source file, so other files can link only to the scanners
// instantiated here; a new scanner needs its own pair of lines.
template class BasicRecordReader<ScalarScanner>;
template size_t SplitFields<ScalarScanner>(const Record &, char, const std::string &, std::vector<std::string_view> &,
                                           std::string &, size_t);
#if defined(__SSE2__)
template class BasicRecordReader<Sse2Scanner>;
template size_t SplitFields<Sse2Scanner>(const Record &, char, const std::string &, std::vector<std::string_view> &,
                                         std::string &, size_t);
#endif

std::string Printable(std::string_view cell) {
    std::string out;
    static const char kHex[] = "0123456789abcdef";
    for (const char byte : cell) {
        // char may be signed; without the cast a UTF-8 byte of 0x80 or more could be negative and
        // pass for a control byte.
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace pricefile
