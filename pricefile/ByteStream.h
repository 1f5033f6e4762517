// Where the price-file code gets its bytes and puts them: small interfaces a
// host implements over whatever it has (a file descriptor, a browser's
// ArrayBuffer), with in-memory versions here.
#ifndef TAVREL_PRICEFILE_BYTE_STREAM_H
#define TAVREL_PRICEFILE_BYTE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pricefile {

// Bytes read in order, from any offset: a file is read once per pass.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `most` bytes into `into`; 0 at the end. Throws DataError.
    virtual size_t Read(char *into, size_t most) = 0;
    // Reading starts again at `offset` from the start. Throws DataError.
    virtual void Restart(uint64_t offset) = 0;
    // Whether ReadAt can be used: bytes that stay where they are (a file, not a pipe).
    virtual bool ReadsAnywhere() const { return false; }
    // Up to `most` bytes from `offset` on, fewer only at the end, on any
    // number of threads at once and beside Read, which it leaves where it
    // reads. Only where ReadsAnywhere(). Throws DataError.
    virtual size_t ReadAt(uint64_t offset, char *into, size_t most) const;
    // How many bytes there are from the start, as far as known beforehand
    // (0: not known); only for making room, never trusted as the end.
    virtual uint64_t SizeHint() const { return 0; }
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // All of it, or throws DataError.
    virtual void Write(const char *data, size_t size) = 0;
};

// Bytes the caller keeps alive.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    size_t Read(char *into, size_t most) override;
    void Restart(uint64_t offset) override;
    bool ReadsAnywhere() const override { return true; }
    size_t ReadAt(uint64_t offset, char *into, size_t most) const override;
    uint64_t SizeHint() const override { return bytes_.size(); }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

class MemorySink : public ByteSink {
public:
    void Write(const char *data, size_t size) override { bytes_.append(data, size); }
    const std::string &Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace pricefile

#endif
