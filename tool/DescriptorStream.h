// The price-file code's byte streams over file descriptors.
#ifndef TAVREL_TOOL_DESCRIPTOR_STREAM_H
#define TAVREL_TOOL_DESCRIPTOR_STREAM_H

#include <cstdint>
#include <string>

#include "ByteStream.h"

namespace tool {

// Reads a descriptor, `name` in messages. One that cannot seek (a pipe) can
// only be read from where it stands. `size`: of the file, when it is known.
class DescriptorSource : public pricefile::ByteSource {
public:
    DescriptorSource(int descriptor, std::string name, uint64_t size = 0)
        : descriptor_(descriptor), name_(std::move(name)), size_(size) {}
    ~DescriptorSource() override;
    DescriptorSource(const DescriptorSource &) = delete;
    DescriptorSource &operator=(const DescriptorSource &) = delete;
    size_t Read(char *into, size_t most) override;
    void Restart(uint64_t offset) override;
    bool ReadsAnywhere() const override;  // a regular file, where threads read their own pieces
    size_t ReadAt(uint64_t offset, char *into, size_t most) const override;
    uint64_t SizeHint() const override { return size_; }

private:
    int descriptor_;
    std::string name_;
    uint64_t size_;
#ifdef _WIN32
    // The file opened again for ReadAt, where a read at an offset also moves
    // the file pointer, so that it moves that one's and not the one Read
    // reads from.
    mutable void *again_ = nullptr;
#endif
};

// Writes a descriptor, `what` in messages.
class DescriptorSink : public pricefile::ByteSink {
public:
    DescriptorSink(int descriptor, std::string what) : descriptor_(descriptor), what_(std::move(what)) {}
    void Write(const char *data, size_t size) override;

private:
    int descriptor_;
    std::string what_;
};

// Whether the descriptor is a terminal (a console on Windows).
bool IsTerminal(int descriptor);
// Whether that terminal takes escape sequences (a Windows console only with
// virtual terminal processing, which the tool asks for at start).
bool TerminalTakesEscapes(int descriptor);

}  // namespace tool

#endif
