/*
 * Reads from a byte view in memory with bounds kept at both ends, and gives sources without random
 * access a ReadAt that throws.
 */
#include "ByteStream.h"

#include <algorithm>
#include <cstring>

#include "DataError.h"

namespace pricefile {

size_t ByteSource::ReadAt(uint64_t, char *, size_t) const {
    throw DataError("internal error: this input is read in order only");
}

size_t MemorySource::ReadAt(uint64_t offset, char *into, size_t most) const {
    // Returning here also keeps the subtraction below from wrapping around.
    if (offset >= bytes_.size()) return 0;
    const size_t count = std::min<size_t>(most, bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(into, bytes_.data() + offset, count);
    return count;
}

size_t MemorySource::Read(char *into, size_t most) {
    const size_t count = std::min(most, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, count);
    at_ += count;
    return count;
}

// Clamped while still 64 bits wide, so an offset past the end makes the next Read return 0.
void MemorySource::Restart(uint64_t offset) { at_ = static_cast<size_t>(std::min<uint64_t>(offset, bytes_.size())); }

}  // namespace pricefile
