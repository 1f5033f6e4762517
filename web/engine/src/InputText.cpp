/*
 * Settles the encoding once, in the constructor, so that readers get UTF-8 from the source
 * whichever way the bytes came.
 */
#include "InputText.h"

namespace engine {

InputText::InputText(std::string_view bytes, const std::string &name) : source_(bytes) {
    const pricefile::MarkedEncoding marked = pricefile::ReadByteOrderMark(bytes);
    if (marked.markLength == 0) return;
    byteOrderMark_ = true;
    encoding_ = marked.encoding;
    if (encoding_ == pricefile::Encoding::Utf8) {
        // The mark stays in the source and only the start moves past it; the UTF-16 path cuts it
        // off before transcoding, so start_ stays 0 there.
        start_ = marked.markLength;
        return;
    }
    pricefile::MemorySource from(bytes.substr(marked.markLength));
    pricefile::MemorySink to;
    pricefile::TranscodeUtf16ToUtf8(from, to, encoding_ == pricefile::Encoding::Utf16BigEndian, name);
    transcoded_ = to.Bytes();
    source_ = pricefile::MemorySource(transcoded_);
}

}  // namespace engine
