// The input as a file the tool can read twice: a named file as it is, standard
// input spooled to a temporary file first, gzip unpacked and UTF-16
// transcoded to UTF-8 into one. Temporary files are unlinked as soon as they
// are created, so no exit leaves one behind. A named file is read where it
// lies, so the tool checks between its passes that nothing has written to it
// meanwhile.
#ifndef TAVREL_TOOL_INPUT_FILE_H
#define TAVREL_TOOL_INPUT_FILE_H

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "CsvReader.h"
#include "Encoding.h"
#include "Errors.h"
#include "OutputFile.h"

namespace tool {

using pricefile::Encoding;
using pricefile::Position;

class InputFile {
public:
    // "-" is standard input. Throws DataError.
    explicit InputFile(const std::string &path);
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    ~InputFile();

    int Descriptor() const { return descriptor_; }
    const std::string &Name() const { return name_; }
    Position Start() const { return {start_, 1}; }  // after any byte-order mark
    uint64_t Size() const { return size_; }
    Encoding TextEncoding() const { return encoding_; }
    bool ByteOrderMark() const { return byteOrderMark_; }
    const FileIdentity &Identity() const { return identity_; }

    // Throws DataError when the file read is no longer the one opened: another
    // file under its name, another size or modification time.
    void CheckUnchanged() const;
    // The error for a file that changed while it was read.
    DataError Changed() const;

private:
    void Spool(int from, uint64_t offset);
    void Unpack();
    void DetectEncoding();
    // The input becomes `text`, a private file of `size` bytes from its start.
    void Become(int text, uint64_t size);

    std::string name_;
    int descriptor_ = -1;
    bool owned_ = false;
    uint64_t start_ = 0, size_ = 0;
    Encoding encoding_ = Encoding::Utf8;
    bool byteOrderMark_ = false;
    FileIdentity identity_;
    std::string path_;  // the name it was opened by, when it is read where it lies
    struct timespec modified_ = {};
    bool watched_ = false;  // false: a private copy, which nothing else can change
};

// What each system provides (linux/InputFile.cpp, windows/InputFile.cpp), for the
// part common to both (InputFileText.cpp).
namespace system_file {
// Opens a named file to read. Throws DataError.
int OpenToRead(const std::string &path);
// What is watched of a file read where it lies.
struct Lying {
    uint64_t size = 0;
    struct timespec modified = {};
};
// Which file an open descriptor is; true, with where it stands and what is
// watched, for a file on a disk (false: it is to be spooled). Throws
// DataError naming `name` for a directory, or where the system cannot say.
bool Describe(int descriptor, const std::string &name, FileIdentity &identity, uint64_t &at, Lying &file);
// Its size and time of last write now; false where the system cannot say.
bool LyingNow(int descriptor, Lying &file);
// The file a path names now (none: it names nothing).
FileIdentity IdentityOfPath(const std::string &path);
// A temporary file that is gone once closed, whatever ends the process; throws
// DataError naming the directory and `purpose` when none can be made.
int AnonymousFile(const std::string &purpose);
// Up to `most` bytes from `offset` on, fewer only at the end. Throws DataError.
size_t ReadAt(int descriptor, const std::string &name, uint64_t offset, char *into, size_t most);
uint64_t SizeOf(int descriptor);
void Close(int descriptor);
}  // namespace system_file

}  // namespace tool

#endif
