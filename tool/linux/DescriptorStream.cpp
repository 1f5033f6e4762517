/*
 * Reads and writes through POSIX descriptors and turns system errors into DataError. Read and
 * Restart share the descriptor's file position, while ReadAt takes its own offset and leaves that
 * position alone. The sink passes its bytes to WriteAll.
 */
#include "DescriptorStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Errors.h"
#include "OutputFile.h"

namespace tool {

DescriptorSource::~DescriptorSource() = default;

size_t DescriptorSource::Read(char *into, size_t most) {
    ssize_t got;
    // A signal that arrives before any byte is read is no error; the read is tried again.
    do {
        got = read(descriptor_, into, most);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw DataError("cannot read " + name_ + ": " + std::strerror(errno));
    return static_cast<size_t>(got);
}

void DescriptorSource::Restart(uint64_t offset) {
    // A pipe cannot seek and fails with ESPIPE. That is accepted for offset 0, and reading goes on
    // from where the pipe stands.
    if (lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0 && !(errno == ESPIPE && offset == 0))
        throw DataError("cannot read " + name_ + ": " + std::strerror(errno));
}

bool DescriptorSource::ReadsAnywhere() const {
    struct stat status;
    return fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode);
}

size_t DescriptorSource::ReadAt(uint64_t offset, char *into, size_t most) const {
    size_t got = 0;
    // One pread may return less than asked, so it repeats; a result below most means the end of
    // the file was reached.
    while (got < most) {
        const ssize_t more = pread(descriptor_, into + got, most - got, static_cast<off_t>(offset + got));
        if (more < 0 && errno == EINTR) continue;
        if (more < 0) throw DataError("cannot read " + name_ + ": " + std::strerror(errno));
        if (more == 0) break;
        got += static_cast<size_t>(more);
    }
    return got;
}

bool IsTerminal(int descriptor) { return isatty(descriptor) == 1; }

bool TerminalTakesEscapes(int) { return true; }

void DescriptorSink::Write(const char *data, size_t size) { WriteAll(descriptor_, data, size, what_); }

}  // namespace tool
