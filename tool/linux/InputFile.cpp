/*
 * Opens, identifies, measures and reads input through POSIX descriptors. A path becomes a
 * descriptor, Describe tells whether it is a regular file and where it stands, and ReadAt fetches
 * bytes by offset without moving that position. Nothing is remembered between calls, so the caller
 * keeps each descriptor and hands it to Close.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Errors.h"

namespace tool {
namespace system_file {

// An anonymous file in TMPDIR (or /tmp), gone when it is closed.
int AnonymousFile(const std::string &purpose) {
    const char *directory = std::getenv("TMPDIR");
    std::string where = directory && *directory ? directory : "/tmp";
    // O_TMPFILE gives a file that never has a name, but some file systems lack it; then a named
    // file is made and unlinked at once.
    int descriptor = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0) return descriptor;
    std::string pattern = where + "/.tavrel-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
        throw DataError("cannot create a temporary file in " + where + " for " + purpose + ": " + std::strerror(errno) +
                        " (set TMPDIR to a writable directory)");
    unlink(name.data());
    return descriptor;
}

size_t ReadAt(int descriptor, const std::string &name, uint64_t offset, char *into, size_t most) {
    // A short pread need not be the end, so the loop goes on: a result below `most` means the file
    // ended there.
    size_t got = 0;
    while (got < most) {
        const ssize_t more = pread(descriptor, into + got, most - got, static_cast<off_t>(offset + got));
        if (more < 0 && errno == EINTR) continue;
        if (more < 0) throw DataError("cannot read " + name + ": " + std::strerror(errno));
        if (more == 0) break;
        got += static_cast<size_t>(more);
    }
    return got;
}

// A failed fstat gives 0, the same as an empty file.
uint64_t SizeOf(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

void Close(int descriptor) { close(descriptor); }

int OpenToRead(const std::string &path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw DataError("cannot read " + path + ": " + std::strerror(errno));
    return descriptor;
}

// For a pipe or terminal this returns false with `identity` filled in, but `at` and `file`
// untouched.
bool Describe(int descriptor, const std::string &name, FileIdentity &identity, uint64_t &at, Lying &file) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) throw DataError("cannot read " + name + ": " + std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        throw DataError("cannot read " + name + ": it is a directory; give the CSV file inside it");
    identity = {true, status.st_dev, status.st_ino, ""};
    if (!S_ISREG(status.st_mode)) return false;
    const off_t here = lseek(descriptor, 0, SEEK_CUR);
    // A descriptor already read up to byte 100 gives 100.
    at = here > 0 ? static_cast<uint64_t>(here) : 0;
    file.size = static_cast<uint64_t>(status.st_size);
    file.modified = status.st_mtim;
    return true;
}

bool LyingNow(int descriptor, Lying &file) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) return false;
    file.size = static_cast<uint64_t>(status.st_size);
    file.modified = status.st_mtim;
    return true;
}

// stat follows symbolic links, so a link and its target share one identity.
FileIdentity IdentityOfPath(const std::string &path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return {};
    return {true, status.st_dev, status.st_ino, ""};
}

}  // namespace system_file

}  // namespace tool
