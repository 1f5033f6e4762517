/*
 * Turns the named input into one descriptor holding plain text that can be read more than once.
 * The constructor opens and identifies the input, spools it if it is not a regular file, unpacks
 * gzip and then looks for a byte-order mark. Each step that makes a copy finishes it before
 * closing the old descriptor, then puts the copy in its place with reading from 0 and watching
 * off. CheckUnchanged therefore has work to do only while the original file is still the one being
 * read.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DescriptorStream.h"
#include "Errors.h"
#include "Gunzip.h"
#include "Packing.h"

namespace tool {
namespace {

// An anonymous file in TMPDIR (or /tmp), gone when it is closed.
int AnonymousFile(const std::string &purpose) {
    // An empty TMPDIR counts as unset.
    const char *directory = std::getenv("TMPDIR");
    std::string where = directory && *directory ? directory : "/tmp";
    // O_TMPFILE creates a file that never has a name. Not every file system supports it, so a
    // failure here falls through to a named file that is unlinked at once.
    int descriptor = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0) return descriptor;
    std::string pattern = where + "/.tavrel-XXXXXX";
    // mkostemp writes the name it chose over the X's, so it needs a writable, zero-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
        throw DataError("cannot create a temporary file in " + where + " for " + purpose + ": " + std::strerror(errno) +
                        " (set TMPDIR to a writable directory)");
    unlink(name.data());
    return descriptor;
}

}  // namespace

InputFile::InputFile(const std::string &path) : name_(path == "-" ? "<stdin>" : path) {
    if (path == "-") {
        descriptor_ = 0;
    } else {
        descriptor_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0) throw DataError("cannot read " + path + ": " + std::strerror(errno));
        owned_ = true;
    }
    struct stat status;
    if (fstat(descriptor_, &status) != 0) throw DataError("cannot read " + name_ + ": " + std::strerror(errno));
    // Opening a directory for reading succeeds, so it has to be caught here.
    if (S_ISDIR(status.st_mode))
        throw DataError("cannot read " + name_ + ": it is a directory; give the CSV file inside it");
    // Taken before any copy is made, so the identity stays that of the file given, not of a
    // temporary one.
    identity_ = {true, status.st_dev, status.st_ino, ""};
    if (S_ISREG(status.st_mode)) {
        // Redirected standard input may already be partly read: if 100 bytes are gone, start_ is
        // 100, while size_ still counts the whole file.
        const off_t here = lseek(descriptor_, 0, SEEK_CUR);
        start_ = here > 0 ? static_cast<uint64_t>(here) : 0;
        size_ = static_cast<uint64_t>(status.st_size);
        watched_ = true;
        modified_ = status.st_mtim;
        // Standard input has no name to look up again, so path_ stays empty and only its
        // descriptor is checked later.
        if (path != "-") path_ = path;
    } else {
        Spool(descriptor_, 0);
    }
    // Unpacking must come first: a byte-order mark inside gzip shows only in the unpacked text.
    Unpack();
    DetectEncoding();
}

InputFile::~InputFile() {
    // Descriptor 0 is not owned until a copy replaces it, so standard input is left open.
    if (owned_) close(descriptor_);
}

// Copies the rest of `from` into an anonymous file, which becomes the input.
void InputFile::Spool(int from, uint64_t offset) {
    const int spool = AnonymousFile("standard input");
    std::vector<char> chunk(1 << 20);
    // An offset of 0 means no seek, which a pipe would refuse.
    if (offset > 0 && lseek(from, static_cast<off_t>(offset), SEEK_SET) < 0)
        throw DataError("cannot read " + name_ + ": " + std::strerror(errno));
    uint64_t total = 0;
    for (;;) {
        const ssize_t got = read(from, chunk.data(), chunk.size());
        // A signal arrived before any byte was read; nothing is lost by trying again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw DataError("cannot read " + name_ + ": " + std::strerror(errno));
        if (got == 0) break;
        WriteAll(spool, chunk.data(), static_cast<size_t>(got), "a temporary file");
        total += static_cast<uint64_t>(got);
    }
    // `from` may be descriptor_ itself, so it can be closed only after the last read.
    if (owned_) close(descriptor_);
    descriptor_ = spool;
    owned_ = true;
    watched_ = false;
    start_ = 0;
    size_ = total;
}

// gzip as the text inside, in an anonymous file; other packings refused.
void InputFile::Unpack() {
    char head[512];
    // pread leaves the descriptor's position alone. A failed read is treated as an empty head.
    const ssize_t got = pread(descriptor_, head, sizeof head, static_cast<off_t>(start_));
    const pricefile::Identified packing =
        pricefile::IdentifyPacking(std::string_view(head, got > 0 ? static_cast<size_t>(got) : 0), name_);
    if (packing.packing == pricefile::Packing::Refused) throw DataError(packing.problem);
    if (packing.packing != pricefile::Packing::Gzip) return;
    const int text = AnonymousFile("the text of " + name_);
    DescriptorSource from(descriptor_, name_);
    from.Restart(start_);
    DescriptorSink to(text, "a temporary file");
    Gunzip(from, to, name_);
    if (owned_) close(descriptor_);
    descriptor_ = text;
    owned_ = true;
    watched_ = false;  // read to its end already
    start_ = 0;
    struct stat status;
    size_ = fstat(text, &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

DataError InputFile::Changed() const {
    return DataError(name_ + ": the file changed while it was being read (run again once nothing else writes to it)");
}

// The descriptor shows writes made in place, down to the nanosecond of the last change. A file
// replaced by renaming leaves the open one untouched, so the path is looked up again and its
// device and inode compared.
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

void InputFile::DetectEncoding() {
    unsigned char head[3] = {};
    const ssize_t got = pread(descriptor_, head, sizeof head, static_cast<off_t>(start_));
    if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        byteOrderMark_ = true;
        // A UTF-8 mark is merely skipped, moving start_ from 0 to 3 for a file read from its
        // beginning; no copy is needed and watching goes on.
        start_ += 3;
        return;
    }
    if (got < 2 || !((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) return;
    // encoding_ keeps the encoding the input came in, although the text read from here on is
    // UTF-8.
    encoding_ = head[0] == 0xFE ? Encoding::Utf16BigEndian : Encoding::Utf16LittleEndian;
    byteOrderMark_ = true;
    const int text = AnonymousFile("the UTF-8 text of " + name_);
    // Skips the two bytes of the mark, so that it is not transcoded as text.
    if (lseek(descriptor_, static_cast<off_t>(start_ + 2), SEEK_SET) < 0)
        throw DataError("cannot read " + name_ + ": " + std::strerror(errno));
    DescriptorSource from(descriptor_, name_);
    DescriptorSink to(text, "a temporary file");
    pricefile::TranscodeUtf16ToUtf8(from, to, encoding_ == Encoding::Utf16BigEndian, name_);
    if (owned_) close(descriptor_);
    descriptor_ = text;
    owned_ = true;
    watched_ = false;
    start_ = 0;
    struct stat status;
    size_ = fstat(text, &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

}  // namespace tool
