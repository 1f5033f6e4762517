// A price file as the reading code sees it: UTF-8 text from a byte source,
// read once per pass, with what the host learned of its encoding.
#ifndef TAVREL_PRICEFILE_TEXT_INPUT_H
#define TAVREL_PRICEFILE_TEXT_INPUT_H

#include <cstdint>
#include <functional>
#include <string>

#include "ByteStream.h"
#include "CsvReader.h"
#include "Encoding.h"

namespace pricefile {

struct TextInput {
    ByteSource &bytes;                   // UTF-8 text (UTF-16 transcoded already)
    std::string name;                    // for messages: a path, or <stdin>
    Position start;                      // of the text, after any byte-order mark
    Encoding encoding = Encoding::Utf8;  // as the file was written, and as it is written back
    bool byteOrderMark = false;
};

// Called now and then during a pass with the bytes of rows read and the rows done.
using ReportProgress = std::function<void(uint64_t bytes, uint64_t rows)>;

}  // namespace pricefile

#endif
