// gzip input unpacked: one or more members, as gzip writes them.
#ifndef TAVREL_TOOL_GUNZIP_H
#define TAVREL_TOOL_GUNZIP_H

#include <memory>
#include <string>

#include "ByteStream.h"

namespace tool {

// All of `from` (from where it stands) unpacked into `to`; throws DataError
// naming `name` for bytes that are not gzip or end too soon.
void Gunzip(pricefile::ByteSource &from, pricefile::ByteSink &to, const std::string &name);

// The same unpacking a read at a time, for a pipe: each read returns what the
// bytes that have arrived unpack to (waiting for more only while they unpack
// to nothing). Reads `from` on from where it stands; no Restart.
class GunzipSource : public pricefile::ByteSource {
public:
    GunzipSource(pricefile::ByteSource &from, const std::string &name);
    ~GunzipSource() override;
    GunzipSource(const GunzipSource &) = delete;
    GunzipSource &operator=(const GunzipSource &) = delete;
    size_t Read(char *into, size_t most) override;
    void Restart(uint64_t offset) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tool

#endif
