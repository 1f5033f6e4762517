/*
 * Unpacks gzip with zlib in two forms: a loop that pushes a whole input into a sink, and a source
 * that unpacks as it is read. Both refill their input buffer only once inflate has used it up,
 * since a member may end in the middle of it. Both also track whether a member is still open,
 * which tells a proper end of input from a truncated one.
 */
#include "Gunzip.h"

#include <zlib.h>

#include <vector>

#include "Errors.h"
#include "GzipProblem.h"
#include "Location.h"

namespace tool {

void Gunzip(pricefile::ByteSource &from, pricefile::ByteSink &to, const std::string &name) {
    using pricefile::GzipMessage;
    using pricefile::GzipProblem;
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer and check the
    // trailer's checksum.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw DataError(GzipMessage(GzipProblem::CannotStart, name));
    std::vector<unsigned char> in(1 << 16), out(1 << 18);
    // True from the start, so that an input with no bytes at all is reported as cut short.
    bool inMember = true;
    try {
        for (;;) {
            if (stream.avail_in == 0) {
                stream.avail_in = static_cast<uInt>(from.Read(reinterpret_cast<char *>(in.data()), in.size()));
                stream.next_in = in.data();
                if (stream.avail_in == 0) break;
            }
            // The reset waits until more bytes have been read, so an input that ends right after a
            // member still counts as complete.
            if (!inMember) {  // another member follows the last one
                inflateReset(&stream);
                inMember = true;
            }
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only means that this call could make no progress; the next round offers
            // more input or an emptied output buffer.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                throw DataError(GzipMessage(GzipProblem::Broken, name, stream.msg ? stream.msg : ""));
            to.Write(reinterpret_cast<const char *>(out.data()), out.size() - stream.avail_out);
            if (status == Z_STREAM_END) inMember = false;
        }
        if (inMember) throw DataError(GzipMessage(GzipProblem::CutShort, name));
    } catch (...) {
        // z_stream has no destructor, so zlib's memory must be released on the failing path too.
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
}

struct GunzipSource::State {
    pricefile::ByteSource &from;
    std::string where;
    // zlib's own state keeps a pointer back to this struct, so it must stay at one address while
    // in use.
    z_stream stream{};
    std::vector<unsigned char> in = std::vector<unsigned char>(1 << 16);
    bool inMember = true;
};

GunzipSource::GunzipSource(pricefile::ByteSource &from, const std::string &name)
    : state_(new State{from, pricefile::Location(name).Prefix()}) {
    if (inflateInit2(&state_->stream, 16 + MAX_WBITS) != Z_OK)
        throw DataError(state_->where + "cannot start unpacking gzip");
}

GunzipSource::~GunzipSource() { inflateEnd(&state_->stream); }

// Loops until at least one byte has been unpacked, because a return of 0 means the end. If only a
// 10-byte gzip header has arrived, inflate yields nothing and the loop reads on. `most` must be
// above 0.
size_t GunzipSource::Read(char *into, size_t most) {
    z_stream &stream = state_->stream;
    for (;;) {
        if (stream.avail_in == 0) {
            stream.avail_in =
                static_cast<uInt>(state_->from.Read(reinterpret_cast<char *>(state_->in.data()), state_->in.size()));
            stream.next_in = state_->in.data();
            if (stream.avail_in == 0) {
                if (state_->inMember)
                    throw DataError(state_->where + "the gzip data ends too soon; the file is cut short");
                return 0;
            }
        }
        if (!state_->inMember) {  // another member follows the last one
            inflateReset(&stream);
            state_->inMember = true;
        }
        stream.next_out = reinterpret_cast<unsigned char *>(into);
        stream.avail_out = static_cast<uInt>(most);
        // Z_SYNC_FLUSH asks inflate to hand out as much text as it can now.
        const int status = inflate(&stream, Z_SYNC_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            throw DataError(state_->where + "broken gzip data (" + (stream.msg ? stream.msg : "inflate failed") +
                            "); the file is damaged or not gzip");
        if (status == Z_STREAM_END) state_->inMember = false;
        if (stream.avail_out < most) return most - stream.avail_out;
    }
}

// Inflating only runs forward, and the packed bytes already used are not kept.
void GunzipSource::Restart(uint64_t) { throw DataError(state_->where + "cannot read gzip data back"); }

}  // namespace tool
