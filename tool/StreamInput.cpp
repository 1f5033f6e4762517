/*
 * Feeds a row-at-a-time run from a source that can be read only once. The constructor peeks at the
 * first two bytes to choose between raw and unpacked input and to refuse UTF-16; Read then passes
 * on the chosen source. Prefixed keeps the peeked bytes and gives them out again, so nothing is
 * lost.
 */
#include "StreamInput.h"

#include <algorithm>
#include <cstring>

#include "Encoding.h"
#include "Errors.h"

namespace tool {

const std::string &StreamInput::Prefixed::Head(size_t count) {
    char chunk[4096];
    while (head_.size() < count) {
        // Asks for no more than is missing, so peeking never waits for bytes beyond count.
        const size_t got = rest_.Read(chunk, std::min(sizeof chunk, count - head_.size()));
        if (got == 0) break;
        head_.append(chunk, got);
    }
    return head_;
}

size_t StreamInput::Prefixed::Read(char *into, size_t most) {
    if (at_ == head_.size()) return rest_.Read(into, most);
    const size_t n = std::min(most, head_.size() - at_);
    std::memcpy(into, head_.data() + at_, n);
    at_ += n;
    return n;
}

void StreamInput::Prefixed::Restart(uint64_t) { throw DataError("cannot read back a stream"); }

StreamInput::StreamInput(pricefile::ByteSource &raw, const std::string &name, const std::string &option)
    : name_(name), raw_(raw) {
    // Head does not move at_, so GunzipSource still gets these two bytes. An input shorter than
    // two bytes compares unequal and is taken as plain.
    if (raw_.Head(2).compare(0, 2, "\x1F\x8B") == 0) {
        gunzip_ = std::make_unique<GunzipSource>(raw_, name);
        text_ = std::make_unique<Prefixed>(*gunzip_);
        source_ = text_.get();
    }
    Prefixed &text = text_ ? *text_ : raw_;
    if (pricefile::ReadByteOrderMark(text.Head(2)).encoding != pricefile::Encoding::Utf8)
        throw UsageError(name + ": UTF-16 text cannot be read a row at a time; convert it to UTF-8 first (iconv -f " +
                         "UTF-16 -t UTF-8 FILE | tavrel --stream), or run without " + option);
}

size_t StreamInput::Read(char *into, size_t most) { return source_->Read(into, most); }

void StreamInput::Restart(uint64_t) { throw DataError(name_ + ": cannot read back a stream"); }

}  // namespace tool
