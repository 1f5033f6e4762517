#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Errors.h"
#include "InputName.h"

namespace tool {
namespace system_file {

// An anonymous file in TMPDIR (or /tmp), gone when it is closed.
int AnonymousFile(const std::string &purpose) {
    const char *directory = std::getenv("TMPDIR");
    std::string where = directory && *directory ? directory : "/tmp";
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

uint64_t SizeOf(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

void Close(int descriptor) { close(descriptor); }

}  // namespace system_file

InputFile::InputFile(const std::string &path) : name_(pricefile::InputName(path)) {
    if (path == "-") {
        descriptor_ = 0;
    } else {
        descriptor_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0) throw DataError("cannot read " + path + ": " + std::strerror(errno));
        owned_ = true;
    }
    struct stat status;
    if (fstat(descriptor_, &status) != 0) throw DataError("cannot read " + name_ + ": " + std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        throw DataError("cannot read " + name_ + ": it is a directory; give the CSV file inside it");
    identity_ = {true, status.st_dev, status.st_ino, ""};
    if (S_ISREG(status.st_mode)) {
        const off_t here = lseek(descriptor_, 0, SEEK_CUR);
        start_ = here > 0 ? static_cast<uint64_t>(here) : 0;
        size_ = static_cast<uint64_t>(status.st_size);
        watched_ = true;
        modified_ = status.st_mtim;
        if (path != "-") path_ = path;
    } else {
        Spool(descriptor_, 0);
    }
    Unpack();
    DetectEncoding();
}

InputFile::~InputFile() {
    if (owned_) close(descriptor_);
}

void InputFile::CheckUnchanged() const {
    if (!watched_) return;
    struct stat status;
    if (fstat(descriptor_, &status) != 0 || static_cast<uint64_t>(status.st_size) != size_ ||
        status.st_mtim.tv_sec != modified_.tv_sec || status.st_mtim.tv_nsec != modified_.tv_nsec)
        throw Changed();
    if (!path_.empty() &&
        (stat(path_.c_str(), &status) != 0 || status.st_dev != identity_.device || status.st_ino != identity_.inode))
        throw Changed();
}

}  // namespace tool
