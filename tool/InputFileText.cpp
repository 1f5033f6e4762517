// What the tool makes of an input, the same on every system: a file on a disk
// read where it lies and watched for writes, standard input spooled, gzip
// unpacked and UTF-16 transcoded, each into a temporary file that then is the
// input. The system's own files open, describe and make temporary files.
#include <vector>

#include "DescriptorStream.h"
#include "Encoding.h"
#include "Errors.h"
#include "Gunzip.h"
#include "InputFile.h"
#include "InputName.h"
#include "Packing.h"

namespace tool {

InputFile::InputFile(const std::string &path) : name_(pricefile::InputName(path)) {
    if (path == "-") {
        descriptor_ = 0;
    } else {
        descriptor_ = system_file::OpenToRead(path);
        owned_ = true;
    }
    system_file::Lying file;
    if (system_file::Describe(descriptor_, name_, identity_, start_, file)) {
        size_ = file.size;
        watched_ = true;
        modified_ = file.modified;
        if (path != "-") path_ = path;
    } else {
        Spool(descriptor_, 0);
    }
    Unpack();
    DetectEncoding();
}

InputFile::~InputFile() {
    if (owned_) system_file::Close(descriptor_);
}

void InputFile::CheckUnchanged() const {
    if (!watched_) return;
    system_file::Lying now;
    if (!system_file::LyingNow(descriptor_, now) || now.size != size_ || now.modified.tv_sec != modified_.tv_sec ||
        now.modified.tv_nsec != modified_.tv_nsec)
        throw Changed();
    if (!path_.empty() && !(system_file::IdentityOfPath(path_) == identity_)) throw Changed();
}

void InputFile::Become(int text, uint64_t size) {
    if (owned_) system_file::Close(descriptor_);
    descriptor_ = text;
    owned_ = true;
    watched_ = false;  // a private copy, read to its end already
    start_ = 0;
    size_ = size;
}

// Copies the rest of `from` into an anonymous file, which becomes the input.
void InputFile::Spool(int from, uint64_t offset) {
    const int spool = system_file::AnonymousFile("standard input");
    DescriptorSource source(from, name_);
    if (offset > 0) source.Restart(offset);
    std::vector<char> chunk(1 << 20);
    uint64_t total = 0;
    for (size_t got; (got = source.Read(chunk.data(), chunk.size())) > 0; total += got)
        WriteAll(spool, chunk.data(), got, "a temporary file");
    Become(spool, total);
}

// gzip as the text inside, in an anonymous file; other packings refused.
void InputFile::Unpack() {
    char head[512];
    const size_t got = system_file::ReadAt(descriptor_, name_, start_, head, sizeof head);
    const pricefile::Identified packing = pricefile::IdentifyPacking(std::string_view(head, got), name_);
    if (packing.packing == pricefile::Packing::Refused) throw DataError(packing.problem);
    if (packing.packing != pricefile::Packing::Gzip) return;
    const int text = system_file::AnonymousFile("the text of " + name_);
    DescriptorSource from(descriptor_, name_);
    from.Restart(start_);
    DescriptorSink to(text, "a temporary file");
    Gunzip(from, to, name_);
    Become(text, system_file::SizeOf(text));
}

DataError InputFile::Changed() const {
    return DataError(name_ + ": the file changed while it was being read (run again once nothing else writes to it)");
}

void InputFile::DetectEncoding() {
    char head[pricefile::kLongestByteOrderMark];
    const size_t got = system_file::ReadAt(descriptor_, name_, start_, head, sizeof head);
    const pricefile::MarkedEncoding marked = pricefile::ReadByteOrderMark(std::string_view(head, got));
    if (marked.markLength == 0) return;
    byteOrderMark_ = true;
    encoding_ = marked.encoding;
    if (encoding_ == Encoding::Utf8) {
        start_ += marked.markLength;
        return;
    }
    const int text = system_file::AnonymousFile("the UTF-8 text of " + name_);
    DescriptorSource from(descriptor_, name_);
    from.Restart(start_ + marked.markLength);
    DescriptorSink to(text, "a temporary file");
    pricefile::TranscodeUtf16ToUtf8(from, to, encoding_ == Encoding::Utf16BigEndian, name_);
    Become(text, system_file::SizeOf(text));
}

}  // namespace tool
