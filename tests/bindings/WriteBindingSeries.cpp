// Writes long series with this build's results, for bindings to compare
// against, in the golden data file's format, plus the tool's shortest
// decimal of many singles:
//   write_binding_series FILE
// Records: "series NAME BITS...", "case ROUTINE SERIES PERIOD HIGH_PASS_PERIOD DIGEST"
// and "shortest BITS TEXT".
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Bits.h"
#include "GoldenCases.h"
#include "Numbers.h"
#include "TavrelFilter.h"

namespace {

using golden::Bits;

// ShortestDecimalInputs slices 20000 entries off a walk of this length, so it can't drop below
// that.
constexpr size_t kLength = 200000;

// The filter cases use just the first number; the oscillator cases use both.
struct Periods {
    int32_t period, highPassPeriod;
};
constexpr Periods kPeriods[] = {{10, 48}, {1, 1}, {3, 5}, {48, 10}, {1000, 2000}, {2147483647, 2147483647}};

// Inputs go out as eight hex digits of their bit pattern, so a reader gets them back without
// decimal rounding. Results are reduced to a digest, which keeps twelve cases per series to one
// short line each.
void WriteCases(std::FILE *out, const std::string &name, const std::vector<float> &input) {
    std::fprintf(out, "series %s", name.c_str());
    for (float value : input) std::fprintf(out, " %08" PRIx32, Bits(value));
    std::fprintf(out, "\n");
    const auto n = static_cast<int32_t>(input.size());
    // Reused by all cases: each call overwrites the entries from index 4 on, and the first four
    // keep their initial zeros.
    std::vector<float> result(input.size());
    for (const Periods &p : kPeriods) {
        TavrelFilter(input.data(), p.period, n, result.data());
        // The filter has no high-pass period, so a literal 0 fills that column and both kinds of
        // case have the same number of fields.
        std::fprintf(out, "case filter %s %" PRId32 " 0 %016" PRIx64 "\n", name.c_str(), p.period,
                     golden::WrittenDigest(result));
        TavrelOscillator(input.data(), p.period, p.highPassPeriod, n, result.data());
        std::fprintf(out, "case oscillator %s %" PRId32 " %" PRId32 " %016" PRIx64 "\n", name.c_str(), p.period,
                     p.highPassPeriod, golden::WrittenDigest(result));
    }
}

// Prices and indicator values as the tool writes them, and singles of every
// magnitude.
std::vector<float> ShortestDecimalInputs(const std::vector<float> &walk) {
    std::vector<float> values(walk.begin(), walk.begin() + 20000);
    std::vector<float> filtered(walk.size());
    TavrelFilter(walk.data(), 10, static_cast<int32_t>(walk.size()), filtered.data());
    // The first four entries are never computed, so they are skipped. Each routine adds 19996
    // values.
    values.insert(values.end(), filtered.begin() + 4, filtered.begin() + 20000);
    TavrelOscillator(walk.data(), 10, 48, static_cast<int32_t>(walk.size()), filtered.data());
    values.insert(values.end(), filtered.begin() + 4, filtered.begin() + 20000);
    golden::Xorshift random(271828u);
    // The list holds 59992 values here, so 40008 finite singles are added. Infinities and NaN are
    // drawn again.
    while (values.size() < 100000) {
        const float value = golden::FromBits(random.Next());
        if (std::isfinite(value)) values.push_back(value);
    }
    // Runs from the smallest denormal to the largest power of two a float holds. Neighbours matter
    // because, for normal numbers, the gap below a power of two is half the gap above it, which
    // changes how many digits tell them apart.
    for (int exponent = -149; exponent <= 127; ++exponent) {
        const float power = std::ldexp(1.0f, exponent);
        values.insert(values.end(), {power, std::nextafter(power, 0.0f),
                                     std::nextafter(power, std::numeric_limits<float>::infinity())});
    }
    // Repeated multiplication rounds at each step, so these may be near powers of ten instead of
    // the closest floats to them.
    for (float power = 1e-38f; power < 1e38f; power *= 10.0f) values.push_back(power);
    values.insert(values.end(), {0.0f, -0.0f, std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min(), -1.5f, 5400.25f});
    return values;
}

}  // namespace

// Returns 2 for wrong usage, 1 when the file can't be opened or closed cleanly, and 0 otherwise.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_binding_series FILE\n");
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    // Goes up by one per kind: the walk gets 31415 and the bits 31418.
    uint32_t seed = 31415u;
    for (const char *kind : {"walk", "ties", "outsiders", "bits"})
        WriteCases(out, std::string(kind) + "/" + std::to_string(kLength), golden::Series(kind, kLength, seed++));
    // Same kind, length and seed as the first series written above.
    for (float value : ShortestDecimalInputs(golden::Series("walk", kLength, 31415u)))
        std::fprintf(out, "shortest %08" PRIx32 " %s\n", Bits(value), pricefile::ShortestDecimal(value).c_str());
    // Closing flushes what is still buffered, so a failure in that last write must reach the exit
    // status.
    return std::fclose(out) == 0 ? 0 : 1;
}
