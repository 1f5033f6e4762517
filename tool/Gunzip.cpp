#include "Gunzip.h"

#include <zlib.h>

#include <vector>

#include "Errors.h"
#include "GzipProblem.h"
#include "Location.h"

namespace tool {

using pricefile::GzipMessage;
using pricefile::GzipProblem;

struct GunzipSource::State {
    pricefile::ByteSource &from;
    std::string name;
    z_stream stream{};
    std::vector<unsigned char> in = std::vector<unsigned char>(1 << 16);
    bool inMember = true;
};

GunzipSource::GunzipSource(pricefile::ByteSource &from, const std::string &name) : state_(new State{from, name}) {
    if (inflateInit2(&state_->stream, 16 + MAX_WBITS) != Z_OK)
        throw DataError(GzipMessage(GzipProblem::CannotStart, name));
}

GunzipSource::~GunzipSource() { inflateEnd(&state_->stream); }

size_t GunzipSource::Read(char *into, size_t most) {
    z_stream &stream = state_->stream;
    for (;;) {
        if (stream.avail_in == 0) {
            stream.avail_in =
                static_cast<uInt>(state_->from.Read(reinterpret_cast<char *>(state_->in.data()), state_->in.size()));
            stream.next_in = state_->in.data();
            if (stream.avail_in == 0) {
                if (state_->inMember) throw DataError(GzipMessage(GzipProblem::CutShort, state_->name));
                return 0;
            }
        }
        if (!state_->inMember) {  // another member follows the last one
            inflateReset(&stream);
            state_->inMember = true;
        }
        stream.next_out = reinterpret_cast<unsigned char *>(into);
        stream.avail_out = static_cast<uInt>(most);
        const int status = inflate(&stream, Z_SYNC_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            throw DataError(GzipMessage(GzipProblem::Broken, state_->name, stream.msg ? stream.msg : ""));
        if (status == Z_STREAM_END) state_->inMember = false;
        if (stream.avail_out < most) return most - stream.avail_out;
    }
}

void GunzipSource::Restart(uint64_t) {
    throw DataError(pricefile::Location(state_->name).Prefix() + "cannot read gzip data back");
}

void Gunzip(pricefile::ByteSource &from, pricefile::ByteSink &to, const std::string &name) {
    GunzipSource unpacked(from, name);
    std::vector<char> out(1 << 18);
    while (const size_t got = unpacked.Read(out.data(), out.size())) to.Write(out.data(), got);
}

}  // namespace tool
