#include "Gunzip.h"

#include <zlib.h>

#include <vector>

#include "Errors.h"
#include "GzipProblem.h"

namespace tool {

void Gunzip(pricefile::ByteSource &from, pricefile::ByteSink &to, const std::string &name) {
    using pricefile::GzipMessage;
    using pricefile::GzipProblem;
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw DataError(GzipMessage(GzipProblem::CannotStart, name));
    std::vector<unsigned char> in(1 << 16), out(1 << 18);
    bool inMember = true;
    try {
        for (;;) {
            if (stream.avail_in == 0) {
                stream.avail_in = static_cast<uInt>(from.Read(reinterpret_cast<char *>(in.data()), in.size()));
                stream.next_in = in.data();
                if (stream.avail_in == 0) break;
            }
            if (!inMember) {  // another member follows the last one
                inflateReset(&stream);
                inMember = true;
            }
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                throw DataError(GzipMessage(GzipProblem::Broken, name, stream.msg ? stream.msg : ""));
            to.Write(reinterpret_cast<const char *>(out.data()), out.size() - stream.avail_out);
            if (status == Z_STREAM_END) inMember = false;
        }
        if (inMember) throw DataError(GzipMessage(GzipProblem::CutShort, name));
    } catch (...) {
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
}

}  // namespace tool
