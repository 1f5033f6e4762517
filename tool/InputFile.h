// The input as a file the tool can read twice: a named file as it is, standard
// input spooled to a temporary file first, gzip unpacked and UTF-16
// transcoded to UTF-8 into one. Temporary files are unlinked as soon as they are created, so no exit
// leaves one behind.
#ifndef TAVREL_TOOL_INPUT_FILE_H
#define TAVREL_TOOL_INPUT_FILE_H

#include <cstdint>
#include <string>

#include "CsvReader.h"
#include "Encoding.h"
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

private:
    void Spool(int from, uint64_t offset);
    void Unpack();
    void DetectEncoding();

    std::string name_;
    int descriptor_ = -1;
    bool owned_ = false;
    uint64_t start_ = 0, size_ = 0;
    Encoding encoding_ = Encoding::Utf8;
    bool byteOrderMark_ = false;
    FileIdentity identity_;
};

}  // namespace tool

#endif
