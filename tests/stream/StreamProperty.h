// The property every build of TavrelStream must hold, shared by the native
// test and the Windows host (which binds both DLLs at run time): pushed one
// price at a time, with the struct copied, saved as bytes and rewound at
// random points, a stream writes nothing for the first four prices and then,
// at every index, the bits the batch functions write there for the whole
// series. Series and periods come from integer arithmetic only, so every
// platform checks the same cases.
#ifndef TAVREL_STREAM_PROPERTY_H
#define TAVREL_STREAM_PROPERTY_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Bits.h"
#include "GoldenCases.h"
#include "TavrelFilter.h"
#include "TavrelStream.h"

namespace stream_property {

struct Functions {
    TavrelFilterFunction filter;
    TavrelOscillatorFunction oscillator;
    TavrelStreamInitFunction init;
    TavrelStreamPushFunction push;
};

using golden::Bits;

// The sign and payload of a NaN result are free, as in the batch's contract.
inline bool Same(float a, float b) { return Bits(a) == Bits(b) || (a != a && b != b); }

struct Case {
    std::string name;
    std::vector<float> prices;
    int32_t period;
    int32_t highPassPeriod;
};

// Walks, constants, ties with zeros of both signs, spikes (huge, infinite
// and beyond +-3.4e38), subnormals and arbitrary bits.
inline std::vector<float> RandomSeries(golden::Xorshift &random, uint32_t kind, size_t length) {
    std::vector<float> series(length);
    double price = 1000.0;
    const uint32_t spikes[] = {0x7F800000u, 0xFF800000u, 0x7F7FC99Eu, 0xFF7FC99Eu,
                               0x7F7FFFFFu, 0xFF7FFFFFu, 0x501502F9u, 0xD01502F9u};  // +-inf, +-3.4e38, +-max, +-1e10
    for (float &value : series) {
        const uint32_t r = random.Next();
        price += static_cast<double>(static_cast<int32_t>(r % 2001u) - 1000) / 100.0;
        switch (kind) {
            case 0: value = static_cast<float>(price); break;
            case 1: value = 100.0f; break;
            case 2:
                value = (r % 5u == 2u) ? golden::FromBits((r & 8u) << 28)
                                       : static_cast<float>(static_cast<int32_t>(r % 5u) - 2);
                break;
            case 3: value = r % 7u == 0u ? golden::FromBits(spikes[(r >> 8) % 8u]) : static_cast<float>(price); break;
            case 4:
                value = golden::FromBits((r & 0x807FFFFFu) | ((r >> 9) % 3u == 0u ? 0x00800000u : 0u));
                break;                                                // subnormals and the smallest normals
            case 5: value = golden::FromBits((r & 1u) << 31); break;  // +-0 only
            default: value = golden::FromBits(r); break;
        }
    }
    return series;
}

inline int32_t RandomPeriod(golden::Xorshift &random) {
    const int32_t special[] = {4, 3, 0, -1, -10, 1, 2, 10, 48, 2147483647, -2147483647 - 1};
    const uint32_t r = random.Next();
    if (r % 2u == 0u) return special[(r >> 1) % (sizeof special / sizeof special[0])];
    return static_cast<int32_t>((r >> 1) % 200u) + 1;
}

// count random cases and, for every series of the golden file, its input
// under a few period pairs.
inline std::vector<Case> Cases(const golden::File &goldenFile, int count, uint32_t seed) {
    golden::Xorshift random(seed);
    std::vector<Case> cases;
    for (int k = 0; k < count; ++k) {
        const uint32_t kind = random.Next() % 7u;
        const size_t length = random.Next() % 300u;
        cases.push_back({"random kind " + std::to_string(kind) + " #" + std::to_string(k),
                         RandomSeries(random, kind, length), RandomPeriod(random), RandomPeriod(random)});
    }
    for (const auto &[name, input] : goldenFile.series)
        for (int pair = 0; pair < 3; ++pair)
            cases.push_back({"golden " + name, input, pair == 0 ? 10 : RandomPeriod(random),
                             pair == 0 ? 48 : RandomPeriod(random)});
    return cases;
}

// The first difference from the batch, or an empty string.
inline std::string Check(const Functions &f, const Case &c, uint32_t seed) {
    const auto n = static_cast<int32_t>(c.prices.size());
    const std::string where = c.name + " p" + std::to_string(c.period) + "/" + std::to_string(c.highPassPeriod);
    std::vector<float> filter(c.prices.size()), oscillator(c.prices.size());
    f.filter(c.prices.data(), c.period, n, filter.data());
    f.oscillator(c.prices.data(), c.period, c.highPassPeriod, n, oscillator.data());

    golden::Xorshift random(seed);
    TavrelStream stream;
    f.init(&stream, c.period, c.highPassPeriod);
    TavrelStream saved = stream;
    int32_t savedAt = 0;
    bool rewound = true;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t r = random.Next();
        if (r % 11u == 0u) {  // saved by assignment
            saved = stream;
            savedAt = i;
            rewound = false;
        } else if (r % 11u == 1u) {  // continued from a copy of its bytes, at another address
            unsigned char bytes[sizeof(TavrelStream) + 1];
            std::memcpy(bytes + 1, &stream, sizeof stream);
            TavrelStream elsewhere;
            std::memcpy(&elsewhere, bytes + 1, sizeof elsewhere);
            stream = elsewhere;
        } else if (r % 11u == 2u && !rewound) {  // rewound to the saved state, and on from there again
            stream = saved;
            i = savedAt;
            rewound = true;
        }
        const float untouched = golden::kUntouched;
        float pushedFilter = untouched, pushedOscillator = untouched;
        const int32_t written = f.push(&stream, c.prices[static_cast<size_t>(i)], &pushedFilter, &pushedOscillator);
        const std::string at = where + " at " + std::to_string(i);
        if (i < TAVREL_FIRST_WRITTEN) {
            if (written != 0 || Bits(pushedFilter) != Bits(untouched) || Bits(pushedOscillator) != Bits(untouched))
                return at + ": wrote before the fifth price";
            continue;
        }
        if (written != 1) return at + ": returned " + std::to_string(written) + ", not 1";
        const auto index = static_cast<size_t>(i);
        if (!Same(pushedFilter, filter[index]))
            return at + ": filter " + std::to_string(Bits(pushedFilter)) + ", batch " +
                   std::to_string(Bits(filter[index]));
        if (!Same(pushedOscillator, oscillator[index]))
            return at + ": oscillator " + std::to_string(Bits(pushedOscillator)) + ", batch " +
                   std::to_string(Bits(oscillator[index]));
    }
    return "";
}

}  // namespace stream_property

#endif
