// The text encodings spreadsheets save CSV in: UTF-8 (with or without a
// byte-order mark), UTF-16 with a byte-order mark, and Windows-1252 headers.
#ifndef TAVREL_PRICEFILE_ENCODING_H
#define TAVREL_PRICEFILE_ENCODING_H

#include <string>
#include <string_view>

#include "ByteStream.h"

namespace pricefile {

enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

// What a text's first bytes say of its encoding: a UTF-8 byte-order mark, or
// UTF-16's in either byte order; UTF-8 without a mark otherwise.
struct MarkedEncoding {
    Encoding encoding = Encoding::Utf8;
    size_t markLength = 0;  // 0 without a mark
};
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kLongestByteOrderMark = kUtf8ByteOrderMark.size();

// `head`: the text's first kLongestByteOrderMark bytes, or all it has.
MarkedEncoding ReadByteOrderMark(std::string_view head);

bool IsValidUtf8(std::string_view text);

// Each byte as the Windows-1252 character it stands for, in UTF-8.
std::string Windows1252ToUtf8(std::string_view text);

// The rest of `input` (read on from where it stands, after the byte-order
// mark) from UTF-16 to UTF-8 into `output`. Throws DataError naming `source`
// and the line for a broken surrogate pair.
void TranscodeUtf16ToUtf8(ByteSource &input, ByteSink &output, bool bigEndian, const std::string &source);

// Appends UTF-8 text as UTF-16 code units.
void AppendAsUtf16(std::string_view utf8, bool bigEndian, std::string &out);

}  // namespace pricefile

#endif
