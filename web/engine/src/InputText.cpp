/*
 * Turns a leading byte-order mark into the encoding, the start offset and the source that later
 * reading uses. Bytes without a mark, empty input included, keep the defaults: UTF-8 from offset
 * 0.
 */
#include "InputText.h"

namespace engine {
namespace {

bool StartsWith(std::string_view bytes, std::string_view head) { return bytes.substr(0, head.size()) == head; }

}  // namespace

InputText::InputText(std::string_view bytes, const std::string &name) : source_(bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        byteOrderMark_ = true;
        start_ = 3;
        return;
    }
    const bool little = StartsWith(bytes, "\xFF\xFE"), big = StartsWith(bytes, "\xFE\xFF");
    if (!little && !big) return;
    encoding_ = big ? pricefile::Encoding::Utf16BigEndian : pricefile::Encoding::Utf16LittleEndian;
    byteOrderMark_ = true;
    pricefile::MemorySource from(bytes.substr(2));
    pricefile::MemorySink to;
    pricefile::TranscodeUtf16ToUtf8(from, to, big, name);
    transcoded_ = to.Bytes();
    // The mark was cut off before transcoding, so start_ stays 0 here.
    source_ = pricefile::MemorySource(transcoded_);
}

}  // namespace engine
