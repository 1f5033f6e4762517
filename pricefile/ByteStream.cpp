/*
 * Serves bytes from memory through one position that never passes the end, so the count of bytes
 * left cannot wrap.
 */
#include "ByteStream.h"

#include <algorithm>
#include <cstring>

namespace pricefile {

size_t MemorySource::Read(char *into, size_t most) {
    const size_t count = std::min(most, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, count);
    at_ += count;
    return count;
}

void MemorySource::Restart(uint64_t offset) { at_ = static_cast<size_t>(std::min<uint64_t>(offset, bytes_.size())); }

}  // namespace pricefile
