// FloatText against libstdc++'s <charconv>, natively: every power of two and
// the neighbours of each, and random bit patterns, for the shortest text of a
// float; random cells read as float and double; random fixed-point text.
// Prints the first difference and exits 1, or prints the count checked.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "FloatText.h"

namespace {

int failures = 0;

void CheckShortest(float value) {
    char mine[64], theirs[64];
    char *end = float_text::Shortest(mine, mine + sizeof mine, value);
    *end = '\0';
    *std::to_chars(theirs, theirs + sizeof theirs, value).ptr = '\0';
    // A mismatch is counted every time but printed only while fewer than five have been counted
    // over all three checks, so later ones still reach the total.
    if (std::strcmp(mine, theirs) != 0 && failures++ < 5)
        std::printf("shortest %a: %s, libstdc++ %s\n", static_cast<double>(value), mine, theirs);
}

template <class Number>
void CheckRead(const std::string &text) {
    // Both start at 7, so a failed read compares equal only if it leaves the number untouched, as
    // std::from_chars does.
    Number mine = 7, theirs = 7;
    const float_text::Result a = float_text::Read(text.data(), text.data() + text.size(), mine);
    const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    // The numbers are compared as bytes, not values, so -0 and 0 count as different.
    if ((a.end != b.ptr || a.error != b.ec || std::memcmp(&mine, &theirs, sizeof mine) != 0) && failures++ < 5)
        std::printf("read %s (%zu bytes): %g, libstdc++ %g\n", text.c_str(), sizeof(Number), static_cast<double>(mine),
                    static_cast<double>(theirs));
}

void CheckFixed(double value, int decimals) {
    char mine[400], theirs[400];
    mine[float_text::Fixed(mine, mine + sizeof mine, value, decimals).end - mine] = '\0';
    *std::to_chars(theirs, theirs + sizeof theirs, value, std::chars_format::fixed, decimals).ptr = '\0';
    if (std::strcmp(mine, theirs) != 0 && failures++ < 5) std::printf("fixed %a %d: %s, libstdc++ %s\n", value, decimals, mine, theirs);
}

}  // namespace

int main(int argc, char **argv) {
    // An argument that is not a number gives 0, which skips the random part but not the fixed
    // lists.
    const long randomCount = argc > 1 ? std::atol(argv[1]) : 2000000;
    long checked = 0;
    // From 2^-149, the smallest subnormal float, to 2^127, the largest power of two a float holds.
    // Going down from 2^-149 reaches 0 and stays there, so zero and minus zero are checked too.
    for (int exponent = -149; exponent <= 127; ++exponent)
        for (int step = -2; step <= 2; ++step) {
            const float power = std::ldexp(1.0f, exponent);
            float value = power;
            for (int i = 0; i < std::abs(step); ++i) value = std::nextafter(value, step < 0 ? 0.0f : std::numeric_limits<float>::infinity());
            CheckShortest(value);
            CheckShortest(-value);
            checked += 2;
        }
    // The floats nearest the powers of ten, and their neighbours.
    for (int exponent = -45; exponent <= 38; ++exponent) {
        float value = std::strtof(("1e" + std::to_string(exponent)).c_str(), nullptr);
        // Three steps down, then seven values going up, so the power sits in the middle. At 1e-45,
        // which reads as 2^-149, the steps down stop at 0.
        for (int i = 0; i < 3; ++i) value = std::nextafter(value, 0.0f);
        for (int i = 0; i < 7; ++i, value = std::nextafter(value, std::numeric_limits<float>::infinity())) {
            CheckShortest(value);
            ++checked;
        }
    }
    // The seed is fixed, so the same build repeats the same values for a given count.
    std::mt19937_64 random(8);
    for (long i = 0; i < randomCount; ++i) {
        const uint32_t bits = static_cast<uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        CheckShortest(value);
        // Prices as files write them, and the text just made.
        char text[64];
        // Prices run up to 99999.999 before rounding, with 0 to 6 decimals: 12345678 with 2
        // decimals becomes 12345.68.
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 7), static_cast<double>(random() % 100000000) / 1000);
        CheckRead<float>(text);
        CheckRead<double>(text);
        float price = 0;
        // The library reads this price, so an error in float_text::Read cannot disturb the two
        // checks of Shortest that follow.
        std::from_chars(text, text + std::strlen(text), price);
        CheckShortest(price);
        CheckShortest(price / 7);
        *std::to_chars(text, text + sizeof text, value).ptr = '\0';
        CheckRead<float>(text);
        CheckRead<double>(text);
        CheckFixed(static_cast<double>(value), static_cast<int>(random() % 12));
        checked += 6;
    }
    // These sit at the edges of both types: 3.4028235e38 rounds to the largest float and
    // 3.4028236e38 is beyond it, 1e39 fits only a double, and 1e309 and 1e-400 fit neither.
    for (const char *text : {"1e-40", "1e-45", "1e-46", "1e-50", "0e-999", "0.000", "1e39", "3.4028235e38", "3.4028236e38",
                             "-1e-50", "5.", ".5", "-.25", "0.1000000000000000055511151231257827", "123456789012345678", "1e-400", "1e309", "00000000000000000000000000001e-30", "-0"}) {
        CheckRead<float>(text);
        CheckRead<double>(text);
        checked += 2;
    }
    if (failures > 0) {
        std::printf("FloatText: %d differences from libstdc++\n", failures);
        return 1;
    }
    std::printf("FloatText: %ld conversions as libstdc++ makes them\n", checked);
    return 0;
}
