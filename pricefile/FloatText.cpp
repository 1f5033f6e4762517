#include "FloatText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pricefile {
namespace clibrary {
namespace {

bool HasNonZeroDigit(const char *first, const char *last) {
    for (const char *p = first; p < last && *p != 'e'; ++p)
        if (*p >= '1' && *p <= '9') return true;
    return false;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// c * 10^k in one correctly rounded double operation (|k| <= 22).
double Scaled(double c, int k) { return k >= 0 ? c * kPowersOfTen[k] : c / kPowersOfTen[-k]; }

// Whether a double lies halfway between two neighbouring normal floats,
// where rounding it to float may differ from rounding the exact decimal.
bool FloatMidpoint(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & ((uint64_t{1} << 29) - 1)) == (uint64_t{1} << 28);
}

// The C library's conversions are slow where long double is done in software
// (WebAssembly): most cells take these exact shortcuts instead. A number
// without an exponent, of at most 15 digits and 22 decimals, is its digits
// scaled in one double operation, exact for double and, unless the double is
// a midpoint, for float.
template <class Number>
bool ParseQuickly(const char *first, const char *last, Number &value) {
    const char *at = first;
    const bool negative = at < last && *at == '-';
    if (negative) ++at;
    uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false, any = false;
    for (; at < last; ++at) {
        if (*at >= '0' && *at <= '9') {
            any = true;
            if (digits != 0 || *at != '0') ++count;
            digits = digits * 10 + static_cast<uint64_t>(*at - '0');
            decimals += point;
            if (count > 15 || decimals > 22) return false;
        } else if (*at == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!any) return false;
    const double scaled = Scaled(static_cast<double>(digits), -decimals);
    if (sizeof(Number) == sizeof(float) && (FloatMidpoint(scaled) || (scaled != 0 && scaled < 0x1p-125))) return false;
    value = static_cast<Number>(negative ? -scaled : scaled);
    return true;
}

template <class Number, class Convert>
FloatParse Parse(const char *first, const char *last, Number &value, Convert convert) {
    if (ParseQuickly(first, last, value)) return FloatParse::Ok;
    const std::string text(first, last);  // the C functions want it terminated
    char *end = nullptr;
    const Number parsed = convert(text.c_str(), &end);
    if (end != text.c_str() + text.size() || text.empty()) return FloatParse::Invalid;
    if (std::isinf(parsed) || (parsed == 0 && HasNonZeroDigit(first, last))) return FloatParse::OutOfRange;
    value = parsed;
    return FloatParse::Ok;
}

// A decimal's significant digits, without trailing zeros.
struct Digits {
    char text[24];
    int size = 0;
    void Set(uint64_t number) {
        while (number % 10 == 0 && number >= 10) number /= 10;
        char reversed[24];
        int n = 0;
        do {
            reversed[n++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        for (size = 0; size < n; ++size) text[size] = reversed[n - 1 - size];
    }
};

// The decimal digits of `number` (at most 20).
int DigitCount(uint64_t number) {
    int count = 1;
    for (; number >= 10; number /= 10) ++count;
    return count;
}

// The sign of 2 * value - (2 * c + 1) * 10^power, worked out exactly in
// 64-bit integers: which of c and c + 1 (times 10^power) is nearer to
// `value` (positive, finite). 2 where 64 bits cannot tell.
int AgainstMidway(float value, uint64_t c, int power) {
    int binary = 0;
    const auto m = static_cast<uint64_t>(std::ldexp(std::frexp(value, &binary), 24));  // value = m * 2^(binary - 24)
    const uint64_t n = 2 * c + 1;
    // Powers of ten apart, 2^(binary - 23) * m against n * 10^power as left * 2^shift against right.
    const int fives = power < 0 ? -power : power;
    if (fives > 27) return 2;
    uint64_t five = 1;
    for (int i = 0; i < fives; ++i) five *= 5;
    const uint64_t scaled = power < 0 ? m : n;
    if (five > (UINT64_MAX >> 1) / scaled) return 2;
    const uint64_t left = power < 0 ? m * five : m, right = power < 0 ? n : n * five;
    const int shift = binary - 23 - power;
    if (shift >= 0) {
        if (shift >= 64 || left > (UINT64_MAX >> shift)) return 1;
        const uint64_t shifted = left << shift;
        return shifted < right ? -1 : shifted > right ? 1 : 0;
    }
    if (-shift >= 64 || right > (UINT64_MAX >> -shift)) return -1;
    const uint64_t shifted = right << -shift;
    return left < shifted ? -1 : left > shifted ? 1 : 0;
}

// Of the decimals with `count` significant digits, the one nearest to `value`
// (positive, its leading digit at 10^first) that reads back as it, as below;
// Tied: one does, but of two about as near, which is nearer is not decided.
enum class Nearest { Found, Tied, None, Undecided };
Nearest NearestDigits(float value, int first, int count, double &best) {
    const double exact = static_cast<double>(value);
    const int power = first - count + 1;
    if (power < -22 || power > 22) return Nearest::Undecided;
    const double middle = std::nearbyint(Scaled(exact, -power));
    double bestDistance = 0, second = -1, secondDistance = -1;
    best = -1;
    for (double candidate : {middle - 1, middle, middle + 1}) {
        if (candidate <= 0) continue;
        const double decimal = Scaled(candidate, power);
        if (FloatMidpoint(decimal)) return Nearest::Undecided;
        if (static_cast<float>(decimal) != value) continue;
        const double distance = std::fabs(decimal - exact);
        if (best < 0 || distance < bestDistance) {
            if (best >= 0) {
                second = best;
                secondDistance = bestDistance;
            }
            best = candidate;
            bestDistance = distance;
        } else if (secondDistance < 0 || distance < secondDistance) {
            second = candidate;
            secondDistance = distance;
        }
    }
    if (best < 0) return Nearest::None;
    if (secondDistance < 0 || std::fabs(secondDistance - bestDistance) > 1e-6 * Scaled(1, power)) return Nearest::Found;
    // About as near: the two neighbours either side of the value, told apart
    // exactly, an exact tie to the even one (as printf rounds).
    const double low = std::min(best, second);
    if (std::max(best, second) != low + 1) return Nearest::Tied;
    const int side = AgainstMidway(value, static_cast<uint64_t>(low), power);
    if (side == 2) return Nearest::Tied;
    best = side < 0 ? low : side > 0 ? low + 1 : std::fmod(low, 2) == 0 ? low : low + 1;
    return Nearest::Found;
}

// The fewest significant digits that read back as `value` (positive), and
// of those the decimal nearest to it (ties to even, as printf rounds): the
// nearest decimal of that many digits, or where a power of two makes the
// gap below smaller than the one above, its neighbour.
// The same in double arithmetic, where that decides exactly: a candidate
// c * 10^k with |k| <= 22 is one correctly rounded operation, whose rounding
// to float is right unless it is a midpoint; two candidates about as near to
// the value are left to the slow way. False where it cannot decide. Whether
// some decimal of n digits reads back only grows with n (one of n digits is
// one of n + 1), so the fewest are found by halving 1 to 9 (9 always do).
bool ShortestDigitsQuickly(float value, Digits &digits, int &exponent) {
    const double exact = static_cast<double>(value);
    if (!(exact >= 0x1p-125 && exact < 0x1p127)) return false;
    int binary = 0;
    std::frexp(exact, &binary);
    // floor(log10(exact)) or one less: log10(2) is about 1233 / 4096.
    int first = ((binary - 1) * 1233) >> 12;
    if (first < -22 || first > 22) return false;
    const double lead = Scaled(exact, -first);
    if (lead >= 10) ++first;
    if (lead < 1) --first;
    int fewest = 1, most = 9;
    double best = -1, found = -1;
    Nearest chosen = Nearest::None;  // for `found`, of `most` digits
    while (fewest < most) {
        const int count = (fewest + most) / 2;
        const Nearest nearest = NearestDigits(value, first, count, best);
        if (nearest == Nearest::Undecided) return false;
        if (nearest == Nearest::None) {
            fewest = count + 1;
            continue;
        }
        most = count;
        found = best;
        chosen = nearest;
    }
    if (found < 0) chosen = NearestDigits(value, first, fewest, found);
    // Only the fewest digits' nearest must be decided.
    if (chosen != Nearest::Found) return false;
    const auto number = static_cast<uint64_t>(found);
    exponent = first - fewest + DigitCount(number);
    digits.Set(number);
    return true;
}

void ShortestDigits(float value, Digits &out, int &exponent) {
    if (ShortestDigitsQuickly(value, out, exponent)) return;
    for (int count = 1; count <= 9; ++count) {
        char nearest[40];
        std::snprintf(nearest, sizeof nearest, "%.*e", count - 1, static_cast<double>(value));
        long long mantissa = 0;
        const char *p = nearest;
        for (; *p != 'e'; ++p)
            if (*p != '.') mantissa = mantissa * 10 + (*p - '0');
        const int power = std::atoi(p + 1) - (count - 1);  // of the mantissa's last digit
        // The nearest, else a neighbour: both cannot read back where it does not.
        for (long long candidate : {mantissa, mantissa - 1, mantissa + 1}) {
            char text[40];
            std::snprintf(text, sizeof text, "%llde%d", candidate, power);
            if (candidate <= 0 || std::strtof(text, nullptr) != value) continue;
            exponent = power + DigitCount(static_cast<uint64_t>(candidate)) - 1;
            out.Set(static_cast<uint64_t>(candidate));
            return;
        }
    }
}

}  // namespace

FloatParse ParseFloat(const char *first, const char *last, float &value) {
    return Parse(first, last, value, [](const char *text, char **end) { return std::strtof(text, end); });
}

FloatParse ParseDouble(const char *first, const char *last, double &value) {
    return Parse(first, last, value, [](const char *text, char **end) { return std::strtod(text, end); });
}

char *PutShortestFloat(float value, char *at) {
    if (!std::isfinite(value)) {
        const char *text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : value < 0 ? "-inf" : "inf";
        return at + std::snprintf(at, 8, "%s", text);
    }
    if (value == 0) return at + std::snprintf(at, 8, "%s", std::signbit(value) ? "-0" : "0");
    const bool negative = value < 0;
    Digits shortest;
    int exponent = 0;
    ShortestDigits(std::abs(value), shortest, exponent);
    const char *digits = shortest.text;
    const int n = shortest.size;
    const int scientificLength = n + (n > 1 ? 1 : 0) + 4;  // d.ddde+XX: a float's exponent has two digits
    const int fixedLength = exponent >= 0 ? std::max(n, exponent + 1) + (n - 1 > exponent ? 1 : 0) : 1 - exponent + n;
    if (negative) *at++ = '-';
    if (fixedLength <= scientificLength) {
        if (exponent >= n - 1) {  // a whole number: its exact digits
            const double whole = std::abs(static_cast<double>(value));
            if (whole >= 0x1p63) return at + std::snprintf(at, 48, "%.0f", whole);
            const auto number = static_cast<uint64_t>(whole);
            const int count = DigitCount(number);
            uint64_t rest = number;
            for (int i = count - 1; i >= 0; --i, rest /= 10) at[i] = static_cast<char>('0' + rest % 10);
            return at + count;
        }
        if (exponent >= 0) {
            at = std::copy(digits, digits + exponent + 1, at);
            *at++ = '.';
            return std::copy(digits + exponent + 1, digits + n, at);
        }
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -exponent - 1, '0');
        return std::copy(digits, digits + n, at);
    }
    *at++ = digits[0];
    if (n > 1) {
        *at++ = '.';
        at = std::copy(digits + 1, digits + n, at);
    }
    const int magnitude = std::abs(exponent);  // at most 45
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    *at++ = static_cast<char>('0' + magnitude / 10);
    *at++ = static_cast<char>('0' + magnitude % 10);
    return at;
}

char *PutFixedPoint(double value, int decimals, char *at, unsigned room) {
    const int written = std::snprintf(at, room, "%.*f", decimals, value);
    return at + std::min(written, static_cast<int>(room) - 1);
}

}  // namespace clibrary

#if defined(__cpp_lib_to_chars)
namespace {

template <class Number>
FloatParse FromChars(const char *first, const char *last, Number &value) {
    Number parsed{};
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (end != last || error == std::errc::invalid_argument) return FloatParse::Invalid;
    if (error != std::errc()) return FloatParse::OutOfRange;
    value = parsed;
    return FloatParse::Ok;
}

}  // namespace

FloatParse ParseFloat(const char *first, const char *last, float &value) { return FromChars(first, last, value); }
FloatParse ParseDouble(const char *first, const char *last, double &value) { return FromChars(first, last, value); }
char *PutShortestFloat(float value, char *at) { return std::to_chars(at, at + 32, value).ptr; }
char *PutFixedPoint(double value, int decimals, char *at, unsigned room) {
    return std::to_chars(at, at + room, value, std::chars_format::fixed, decimals).ptr;
}
#else
FloatParse ParseFloat(const char *first, const char *last, float &value) {
    return clibrary::ParseFloat(first, last, value);
}
FloatParse ParseDouble(const char *first, const char *last, double &value) {
    return clibrary::ParseDouble(first, last, value);
}
char *PutShortestFloat(float value, char *at) { return clibrary::PutShortestFloat(value, at); }
char *PutFixedPoint(double value, int decimals, char *at, unsigned room) {
    return clibrary::PutFixedPoint(value, decimals, at, room);
}
#endif

}  // namespace pricefile
