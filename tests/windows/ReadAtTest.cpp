// The tool's positional reads on Windows, where a read at an offset moves the
// handle's file pointer: four threads read pieces anywhere in a file while
// this one reads it in order, and every byte is where it belongs.
//   ReadAtTest SCRATCH-FILE
#include <cstdio>
#include <string>
#include <vector>

#include "DescriptorStream.h"
#include "InputFile.h"
#include "OrderedWork.h"

namespace {

constexpr size_t kBytes = 4 << 20;

char ByteAt(uint64_t offset) { return static_cast<char>((offset * 7 + offset / 251) & 0xff); }

bool Holds(const char *bytes, uint64_t offset, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != ByteAt(offset + i)) return false;
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    const std::string path = argv[1];
    {
        std::string bytes(kBytes, '\0');
        for (size_t i = 0; i < kBytes; ++i) bytes[i] = ByteAt(i);
        std::FILE *file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return 2;
        std::fclose(file);
    }
    const int descriptor = tool::system_file::OpenToRead(path);
    tool::DescriptorSource source(descriptor, path);
    if (!source.ReadsAnywhere()) {
        std::puts("FAILED: a file on a disk is not read anywhere");
        return 1;
    }
    bool failed = false;
    std::vector<char> oks(4, 1);
    std::vector<pricefile::sync::Thread> readers;
    for (size_t t = 0; t < oks.size(); ++t)
        readers.emplace_back([&source, &oks, t] {
            std::vector<char> piece(65536 + 13);
            for (uint64_t round = 0; round < 200; ++round) {
                const uint64_t offset = (round * 977 + t * 131071) % (kBytes - piece.size());
                if (source.ReadAt(offset, piece.data(), piece.size()) != piece.size() ||
                    !Holds(piece.data(), offset, piece.size()))
                    oks[t] = 0;
            }
        });
    source.Restart(10);
    std::vector<char> chunk(4093);
    uint64_t at = 10;
    for (size_t got; (got = source.Read(chunk.data(), chunk.size())) > 0; at += got)
        if (!Holds(chunk.data(), at, got)) failed = true;
    for (pricefile::sync::Thread &reader : readers) reader.join();
    if (failed || at != kBytes) {
        std::puts("FAILED: read in order beside reads at offsets, the bytes are not the file's");
        failed = true;
    }
    for (size_t t = 0; t < oks.size(); ++t) {
        if (oks[t]) continue;
        std::printf("FAILED: reads at offsets on thread %zu are not the file's bytes\n", t);
        failed = true;
    }
    // A read at an offset, between two in order, leaves the next where it was.
    char head[5], elsewhere[16];
    source.Restart(10);
    source.Read(head, sizeof head);
    source.ReadAt(1000, elsewhere, sizeof elsewhere);
    source.Read(head, sizeof head);
    if (!Holds(head, 15, sizeof head)) {
        std::puts("FAILED: a read at an offset moved where reading in order goes on");
        failed = true;
    }
    tool::system_file::Close(descriptor);
    std::remove(path.c_str());
    if (!failed) std::puts("passed");
    return failed ? 1 : 0;
}
