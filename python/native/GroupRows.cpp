// A long table's rows into one series per group and back, without sorting:
// a counting sort by group (each group's rows in the table's order), the
// prices gathered and each group's dates checked in the same pass, and the
// results scattered back into the table's rows.
//
// A row's group comes from its code: a negative code is a missing key (its
// row goes to missingGroup, or nowhere when that is negative); otherwise the
// code itself, or map[code] when a map is given (a negative entry: no group).
// Codes are signed integers of codeBytes bytes (a categorical's own codes);
// no codes at all puts every row in group 0.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "BatchApi.h"
#include "OwnFloatingPointModes.h"

namespace {

enum Order : uint8_t { kNotRising = 1, kNotFalling = 2, kDated = 4 };

struct Groups {
    const void *codes;
    int32_t codeBytes;
    const int64_t *map;
    int64_t missingGroup;
};

template <typename Code>
int64_t GroupOf(const Groups &groups, int64_t row) {
    const int64_t code = static_cast<const Code *>(groups.codes)[row];
    if (code < 0) {
        return groups.missingGroup;
    }
    return groups.map == nullptr ? code : groups.map[code];
}

// call(row, group) for every row, in row order, with the group resolved by
// the codes' own width (the loop is instantiated once per width).
template <typename Call>
void EachRow(const Groups &groups, int64_t count, Call call) {
    switch (groups.codes == nullptr ? 0 : groups.codeBytes) {
        case 0:
            for (int64_t row = 0; row < count; ++row) {
                call(row, int64_t{0});
            }
            break;
        case 1:
            for (int64_t row = 0; row < count; ++row) {
                call(row, GroupOf<int8_t>(groups, row));
            }
            break;
        case 2:
            for (int64_t row = 0; row < count; ++row) {
                call(row, GroupOf<int16_t>(groups, row));
            }
            break;
        case 4:
            for (int64_t row = 0; row < count; ++row) {
                call(row, GroupOf<int32_t>(groups, row));
            }
            break;
        default:
            for (int64_t row = 0; row < count; ++row) {
                call(row, GroupOf<int64_t>(groups, row));
            }
            break;
    }
}

// What the gather keeps of a group, in one place (one line read a row).
template <typename Date>
struct Tracked {
    int64_t cursor;  // where its next price goes
    Date last;       // its latest date so far
    uint8_t order;   // Order bits, and kDated once it has a date
};

// A price as the series take it: a double rounded to nearest (the caller's
// modes set aside by OwnFloatingPointModes), and whether it overflowed doing so
// (a finite double past the largest single by more than half its last step).
inline float Single(float price, bool &) { return price; }

inline float Single(double price, bool &overflowed) {
    constexpr double largest = 3.4028234663852886e38;
    overflowed |= (price > largest || price < -largest) && price - price == 0.0;
    return static_cast<float>(price);
}

// Gathers the prices and notes, for each group, whether its dates ever fail
// to rise and ever fail to fall (order receives the Order bits); returns
// whether a price (of any row) overflowed.
template <typename Price, typename Date>
bool Gather(const Groups &groups, int64_t count, const Price *prices, const Date *dates, const int64_t *offsets,
            int64_t groupCount, uint8_t *order, float *grouped) {
    bool overflowed = false;
    if (dates == nullptr) {
        std::vector<int64_t> cursors(offsets, offsets + groupCount);
        int64_t *cursor = cursors.data();
        EachRow(groups, count, [&](int64_t row, int64_t group) {
            const float single = Single(prices[row], overflowed);
            if (group >= 0) {
                grouped[cursor[group]++] = single;
            }
        });
        return overflowed;
    }
    std::vector<Tracked<Date>> tracked(static_cast<size_t>(groupCount));
    for (int64_t group = 0; group < groupCount; ++group) {
        tracked[static_cast<size_t>(group)] = Tracked<Date>{offsets[group], Date{}, 0};
    }
    Tracked<Date> *state = tracked.data();
    EachRow(groups, count, [&](int64_t row, int64_t group) {
        const float single = Single(prices[row], overflowed);
        if (group < 0) {
            return;
        }
        Tracked<Date> &it = state[group];
        grouped[it.cursor++] = single;
        const Date date = dates[row];
        const uint8_t found =
            static_cast<uint8_t>((date <= it.last ? kNotRising : 0) | (date >= it.last ? kNotFalling : 0));
        it.order = static_cast<uint8_t>(it.order | (it.order & kDated ? found : static_cast<uint8_t>(kDated)));
        it.last = date;
    });
    for (int64_t group = 0; group < groupCount; ++group) {
        order[group] = static_cast<uint8_t>(state[group].order & (kNotRising | kNotFalling));
    }
    return overflowed;
}

template <typename Price>
bool GatherDated(const Groups &groups, int64_t count, const Price *prices, const void *dates, int32_t dateKind,
                 const int64_t *offsets, int64_t groupCount, uint8_t *order, float *grouped) {
    if (dateKind == 2) {
        return Gather(groups, count, prices, static_cast<const double *>(dates), offsets, groupCount, order, grouped);
    }
    return Gather(groups, count, prices, static_cast<const int64_t *>(dates), offsets, groupCount, order, grouped);
}

// The first row whose finite double overflowed as a single, else -1.
int64_t FirstOverflow(const double *prices, int64_t count) {
    for (int64_t row = 0; row < count; ++row) {
        bool overflowed = false;
        Single(prices[row], overflowed);
        if (overflowed) {
            return row;
        }
    }
    return -1;
}

}  // namespace

extern "C" {

// Fills grouped (the prices of the rows with a group, as singles (priceBytes
// 4) or doubles rounded to them (8), group after group), offsets and lengths
// (groups entries each; with counted, lengths already holds each group's
// rows) and backwards (1 for a group whose dates fall strictly: its series
// is reversed in grouped, oldest first). dates (count
// entries, dateKind 1: int64, 2: double; NULL: unchecked) must rise or fall
// strictly within each group: returns -1, or the first group whose dates do
// neither (then grouped is in the table's order, nothing reversed, and
// backwards not filled). A finite double too large for a single (in any row)
// sets *overflowRow to the first such row, and nothing else is done; else it
// is -1.
TAVREL_BATCH_API int64_t TavrelBatchGroupRows(const void *codes, int32_t codeBytes, const int64_t *map,
                                              int64_t missingGroup, int64_t count, int64_t groupCount,
                                              const void *prices, int32_t priceBytes, const void *dates,
                                              int32_t dateKind, float *grouped, int64_t *offsets, int64_t *lengths,
                                              int32_t counted, uint8_t *backwards, int64_t *overflowRow) {
    const Groups groups{codes, codeBytes, map, missingGroup};
    if (!counted) {
        for (int64_t group = 0; group < groupCount; ++group) {
            lengths[group] = 0;
        }
        EachRow(groups, count, [&](int64_t, int64_t group) {
            if (group >= 0) {
                ++lengths[group];
            }
        });
    }
    int64_t start = 0;
    for (int64_t group = 0; group < groupCount; ++group) {
        offsets[group] = start;
        start += lengths[group];
    }
    std::vector<uint8_t> order(static_cast<size_t>(groupCount), 0);
    *overflowRow = -1;
    if (priceBytes == 8) {
        const tavrel::OwnFloatingPointModes modes;
        const double *doubles = static_cast<const double *>(prices);
        if (GatherDated(groups, count, doubles, dates, dateKind, offsets, groupCount, order.data(), grouped)) {
            *overflowRow = FirstOverflow(doubles, count);
            return -1;
        }
    } else {
        GatherDated(groups, count, static_cast<const float *>(prices), dates, dateKind, offsets, groupCount,
                    order.data(), grouped);
    }
    for (int64_t group = 0; group < groupCount; ++group) {
        backwards[group] = 0;
        if (order[static_cast<size_t>(group)] == (kNotRising | kNotFalling)) {
            return group;
        }
    }
    for (int64_t group = 0; group < groupCount; ++group) {
        if (order[static_cast<size_t>(group)] == kNotRising) {
            backwards[group] = 1;
            for (float *low = grouped + offsets[group], *high = low + lengths[group] - 1; low < high; ++low, --high) {
                const float kept = *low;
                *low = *high;
                *high = kept;
            }
        }
    }
    return -1;
}

// The results of TavrelBatchGroupRows' series (smoothed, swings: either may
// be NULL) put back in the table's rows; rows without a group get NaN.
TAVREL_BATCH_API void TavrelBatchGroupScatter(const void *codes, int32_t codeBytes, const int64_t *map,
                                              int64_t missingGroup, int64_t count, int64_t groupCount,
                                              const int64_t *offsets, const int64_t *lengths, const uint8_t *backwards,
                                              const float *smoothed, const float *swings, float *filterResult,
                                              float *oscillatorResult) {
    const Groups groups{codes, codeBytes, map, missingGroup};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Cursor {
        int64_t place;  // the group's next result
        int64_t step;   // -1 through a reversed group
    };
    std::vector<Cursor> cursors(static_cast<size_t>(groupCount));
    for (int64_t group = 0; group < groupCount; ++group) {
        const bool back = backwards[group] != 0;
        cursors[static_cast<size_t>(group)] =
            back ? Cursor{offsets[group] + lengths[group] - 1, -1} : Cursor{offsets[group], 1};
    }
    Cursor *cursor = cursors.data();
    EachRow(groups, count, [&](int64_t row, int64_t group) {
        if (group < 0) {
            if (filterResult != nullptr) {
                filterResult[row] = nan;
            }
            if (oscillatorResult != nullptr) {
                oscillatorResult[row] = nan;
            }
            return;
        }
        const int64_t place = cursor[group].place;
        cursor[group].place = place + cursor[group].step;
        if (filterResult != nullptr) {
            filterResult[row] = smoothed[place];
        }
        if (oscillatorResult != nullptr) {
            oscillatorResult[row] = swings[place];
        }
    });
}

}  // extern "C"
