// What a run a row at a time reads: the input's bytes as they arrive, gzip
// unpacked as it comes. UTF-16 is refused: each row would have to be
// transcoded on its way in and on its way out.
#ifndef TAVREL_TOOL_STREAM_INPUT_H
#define TAVREL_TOOL_STREAM_INPUT_H

#include <memory>
#include <string>

#include "ByteStream.h"
#include "Gunzip.h"

namespace tool {

class StreamInput : public pricefile::ByteSource {
public:
    // Reads the first bytes of `raw` (waiting for them); `option` is
    // --stream or --follow. Throws UsageError for UTF-16, DataError.
    StreamInput(pricefile::ByteSource &raw, const std::string &name, const std::string &option);
    size_t Read(char *into, size_t most) override;
    void Restart(uint64_t offset) override;  // throws DataError: a stream is read once

    // The bytes read first, then the rest of a source.
    class Prefixed : public pricefile::ByteSource {
    public:
        explicit Prefixed(pricefile::ByteSource &rest) : rest_(rest) {}
        // Reads on until at least `count` bytes are held, or the end.
        const std::string &Head(size_t count);
        size_t Read(char *into, size_t most) override;
        void Restart(uint64_t offset) override;

    private:
        pricefile::ByteSource &rest_;
        std::string head_;
        size_t at_ = 0;
    };

private:
    std::string name_;
    Prefixed raw_;
    std::unique_ptr<GunzipSource> gunzip_;
    std::unique_ptr<Prefixed> text_;  // over the unpacked bytes
    pricefile::ByteSource *source_ = &raw_;
};

}  // namespace tool

#endif
