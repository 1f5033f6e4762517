// Rows numbered by the address of their key object, in the order each address
// first appears. Equal keys of an object column are mostly one object (read_csv
// shares them), so the rows are numbered here without hashing a string, and
// only one row of each address is then compared by value.
#include <cstdint>
#include <vector>

#include "BatchApi.h"

namespace {

uint64_t Mixed(uint64_t address) {
    address ^= address >> 33;
    address *= 0xff51afd7ed558ccdULL;
    return address ^ (address >> 33);
}

// An open-addressing table of addresses, at most half full; an address and
// its number share a slot, so that a look-up reads one line.
class AddressTable {
public:
    explicit AddressTable(uint64_t size) : slots_(size, Slot{0, -1}), mask_(size - 1) {}

    // The slot holding address, or the empty one where it belongs.
    uint64_t SlotOf(uint64_t address) const {
        uint64_t slot = Mixed(address) & mask_;
        while (slots_[slot].number >= 0 && slots_[slot].address != address) {
            slot = (slot + 1) & mask_;
        }
        return slot;
    }

    int64_t NumberAt(uint64_t slot) const { return slots_[slot].number; }

    void Put(uint64_t slot, uint64_t address, int64_t number) { slots_[slot] = Slot{address, number}; }

    bool Crowded(int64_t held) const { return static_cast<uint64_t>(held) * 2 > mask_; }

    uint64_t Size() const { return mask_ + 1; }

private:
    struct Slot {
        uint64_t address;
        int64_t number;
    };
    std::vector<Slot> slots_;
    uint64_t mask_;
};

}  // namespace

extern "C" {

// codes receives each row's number (0, 1, ... in order of first appearance;
// most is below 2^31), firsts and rows (count entries each) the first row of
// each number and how many rows have it; returns how many
// numbers there are, or -1 as soon as there would be more than most (objects
// not shared: hashing the values themselves is then cheaper).
TAVREL_BATCH_API int64_t TavrelBatchAddressCodes(const uintptr_t *addresses, int64_t count, int64_t most,
                                                 int32_t *codes, int64_t *firsts, int64_t *rows) {
    AddressTable table(4096);
    int64_t distinct = 0;
    for (int64_t row = 0; row < count; ++row) {
        const uint64_t address = addresses[row];
        const uint64_t slot = table.SlotOf(address);
        if (table.NumberAt(slot) >= 0) {
            codes[row] = static_cast<int32_t>(table.NumberAt(slot));
            ++rows[table.NumberAt(slot)];
            continue;
        }
        if (distinct == most) {
            return -1;
        }
        table.Put(slot, address, distinct);
        codes[row] = static_cast<int32_t>(distinct);
        rows[distinct] = 1;
        firsts[distinct++] = row;
        if (table.Crowded(distinct)) {
            AddressTable larger(table.Size() * 2);
            for (int64_t number = 0; number < distinct; ++number) {
                const uint64_t held = addresses[firsts[number]];
                larger.Put(larger.SlotOf(held), held, number);
            }
            table = std::move(larger);
        }
    }
    return distinct;
}

}  // extern "C"
