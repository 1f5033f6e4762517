// A picked file's bytes as the reading code takes them, as the tool's
// InputFile prepares a file on disk: a UTF-8 byte-order mark skipped, UTF-16
// with a byte-order mark transcoded to UTF-8 first.
#ifndef TAVREL_ENGINE_INPUT_TEXT_H
#define TAVREL_ENGINE_INPUT_TEXT_H

#include <string>
#include <string_view>

#include "ByteStream.h"
#include "CsvReader.h"
#include "Encoding.h"

namespace engine {

class InputText {
public:
    // The bytes stay the caller's and must outlive this. Throws DataError.
    InputText(std::string_view bytes, const std::string &name);

    pricefile::ByteSource &Source() { return source_; }
    pricefile::Position Start() const { return {start_, 1}; }
    pricefile::Encoding TextEncoding() const { return encoding_; }
    bool ByteOrderMark() const { return byteOrderMark_; }

private:
    std::string transcoded_;  // UTF-16 input as UTF-8
    pricefile::MemorySource source_;
    uint64_t start_ = 0;
    pricefile::Encoding encoding_ = pricefile::Encoding::Utf8;
    bool byteOrderMark_ = false;
};

}  // namespace engine

#endif
