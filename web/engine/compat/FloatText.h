// Floating-point numbers to and from text as libstdc++'s <charconv> does it,
// over the C library's correctly rounded printf and strtod: for a libc++
// without the floating-point from_chars and to_chars (emscripten's).
#ifndef TAVREL_ENGINE_COMPAT_FLOAT_TEXT_H
#define TAVREL_ENGINE_COMPAT_FLOAT_TEXT_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace float_text {

struct Result {
    const char *end;
    std::errc error;
};

// Plain notation ([-]digits[.digits][e[+-]digits]), which is all the
// price-file code reads. Out of range, with `value` untouched: an overflow,
// or a number that is not zero read as zero; a subnormal is a value.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// c * 10^k in one correctly rounded double operation (|k| <= 22).
inline double Scaled(double c, int k) { return k >= 0 ? c * kPowersOfTen[k] : c / kPowersOfTen[-k]; }

// Whether a double lies halfway between two neighbouring normal floats,
// where rounding it to float may differ from rounding the exact value.
inline bool FloatMidpoint(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & ((uint64_t{1} << 29) - 1)) == (uint64_t{1} << 28);
}

// Plain notation without an exponent, at most 15 digits and 22 decimals: the
// digits as an integer scaled by a power of ten in one double operation
// (exact for double), then rounded to float unless that could round twice.
template <class Number>
bool ReadQuickly(const char *first, const char *last, Number &value, const char *&end) {
    const char *at = first;
    const bool negative = at < last && *at == '-';
    if (negative) ++at;
    uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; at < last; ++at) {
        if (*at >= '0' && *at <= '9') {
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
    const double scaled = Scaled(static_cast<double>(digits), -decimals);
    if (sizeof(Number) == sizeof(float) && (FloatMidpoint(scaled) || (scaled != 0 && scaled < 0x1p-125))) return false;
    value = static_cast<Number>(negative ? -scaled : scaled);
    end = last;
    return true;
}

template <class Number>
Result Read(const char *first, const char *last, Number &value) {
    const char *quick = nullptr;
    if (ReadQuickly(first, last, value, quick)) return {quick, std::errc()};
    char copy[128];
    const size_t length = static_cast<size_t>(last - first);
    if (length == 0 || length >= sizeof copy) return {first, std::errc::invalid_argument};
    std::memcpy(copy, first, length);
    copy[length] = '\0';
    char *end = nullptr;
    const Number parsed = sizeof(Number) == sizeof(float) ? static_cast<Number>(std::strtof(copy, &end))
                                                          : static_cast<Number>(std::strtod(copy, &end));
    if (end == copy) return {first, std::errc::invalid_argument};
    bool nonzero = false;
    for (const char *at = copy; at < end && *at != 'e' && *at != 'E'; ++at) nonzero = nonzero || (*at >= '1' && *at <= '9');
    if (std::isinf(parsed) || (parsed == 0 && nonzero)) return {first + (end - copy), std::errc::result_out_of_range};
    value = parsed;
    return {first + (end - copy), std::errc()};
}

// The shortest significant digits that read back as `value` (finite, not
// zero), the nearest of them to it, and the decimal exponent of the first:
// exactly, through printf and strtof.
inline void ShortestDigitsExactly(float value, std::string &digits, int &exponent) {
    const double exact = std::fabs(static_cast<double>(value));
    char text[64];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, exact);
        const char *e = std::strchr(text, 'e');
        std::string nearest;
        for (const char *at = text; at < e; ++at)
            if (*at != '.') nearest += *at;
        const int power = std::atoi(e + 1) - (precision - 1);
        // The nearest digits, or where the interval that reads back as the
        // value is lopsided (at a power of two), a neighbour.
        const long long middle = std::atoll(nearest.c_str());
        long long best = -1;
        long double bestDistance = 0;
        for (long long candidate : {middle, middle - 1, middle + 1}) {
            if (candidate <= 0) continue;
            std::snprintf(text, sizeof text, "%llde%d", candidate, power);
            if (std::strtof(text, nullptr) != std::fabs(value)) continue;
            const long double distance = std::fabs(std::strtold(text, nullptr) - static_cast<long double>(exact));
            if (best < 0 || distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
            if (candidate == middle) break;
        }
        if (best < 0) continue;
        digits = std::to_string(best);
        exponent = power + static_cast<int>(digits.size()) - 1;
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        return;
    }
}

// The same in double arithmetic where it decides exactly: a candidate
// c * 10^k with |k| <= 22 is one correctly rounded double operation, and its
// rounding to float is the correct one unless the double is a midpoint
// between two floats. False where that cannot be decided so.
inline bool ShortestDigitsQuickly(float value, std::string &digits, int &exponent) {
    const float target = std::fabs(value);
    const double exact = static_cast<double>(target);
    if (!(exact >= 0x1p-125 && exact < 0x1p127)) return false;
    int first = static_cast<int>(std::floor(std::log10(exact)));
    if (first < -22 || first > 22) return false;
    const double lead = Scaled(exact, -first);
    if (lead >= 10) ++first;
    if (lead < 1) --first;
    for (int precision = 1; precision <= 9; ++precision) {
        const int power = first - precision + 1;
        if (power < -22 || power > 22) return false;
        const double middle = std::nearbyint(Scaled(exact, -power));
        double best = -1, bestDistance = 0, secondDistance = -1;
        for (double candidate : {middle - 1, middle, middle + 1}) {
            if (candidate <= 0) continue;
            const double decimal = Scaled(candidate, power);
            if (FloatMidpoint(decimal)) return false;
            if (static_cast<float>(decimal) != target) continue;
            const double distance = std::fabs(decimal - exact);
            if (best < 0 || distance < bestDistance) {
                if (best >= 0) secondDistance = bestDistance;
                best = candidate;
                bestDistance = distance;
            } else if (secondDistance < 0 || distance < secondDistance) {
                secondDistance = distance;
            }
        }
        if (best < 0) continue;
        // Two candidates about as near: the rounding of the distances could decide.
        if (secondDistance >= 0 && std::fabs(secondDistance - bestDistance) <= 1e-6 * Scaled(1, power)) return false;
        char text[24];
        char *end = text + sizeof text, *at = end;
        for (uint64_t rest = static_cast<uint64_t>(best); rest != 0; rest /= 10) *--at = static_cast<char>('0' + rest % 10);
        digits.assign(at, end);
        exponent = power + static_cast<int>(digits.size()) - 1;
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        return true;
    }
    return false;
}

inline void ShortestDigits(float value, std::string &digits, int &exponent) {
    if (!ShortestDigitsQuickly(value, digits, exponent)) ShortestDigitsExactly(value, digits, exponent);
}

// The shortest text that reads back as `value`: fixed or scientific,
// whichever is shorter (fixed on a tie), as std::to_chars(first, last, value);
// null when it does not fit.
inline char *Shortest(char *first, char *last, float value) {
    char text[64];
    char *at = text;
    if (std::signbit(value)) *at++ = '-';
    auto put = [&](const char *from, size_t count) {
        std::memcpy(at, from, count);
        at += count;
    };
    if (std::isnan(value)) {
        put("nan", 3);
    } else if (std::isinf(value)) {
        put("inf", 3);
    } else if (value == 0) {
        *at++ = '0';
    } else {
        std::string digits;
        int exponent = 0;
        ShortestDigits(value, digits, exponent);
        const int count = static_cast<int>(digits.size());
        const int magnitude = std::abs(exponent);
        const int scientific = count + (count > 1) + 2 + (magnitude >= 100 ? 3 : 2);
        const int fixed = exponent >= count - 1 ? exponent + 1 : exponent >= 0 ? count + 1 : count - exponent + 1;
        if (fixed > scientific) {
            *at++ = digits[0];
            if (count > 1) {
                *at++ = '.';
                put(digits.data() + 1, static_cast<size_t>(count - 1));
            }
            *at++ = 'e';
            *at++ = exponent < 0 ? '-' : '+';
            if (magnitude >= 100) *at++ = static_cast<char>('0' + magnitude / 100);
            *at++ = static_cast<char>('0' + magnitude / 10 % 10);
            *at++ = static_cast<char>('0' + magnitude % 10);
        } else if (exponent >= count - 1) {
            // An integer: its every digit.
            const double whole = std::fabs(static_cast<double>(value));
            if (whole < 0x1p63) {
                char reversed[24];
                int n = 0;
                for (auto rest = static_cast<unsigned long long>(whole); rest != 0; rest /= 10)
                    reversed[n++] = static_cast<char>('0' + rest % 10);
                while (n > 0) *at++ = reversed[--n];
            } else {
                at += std::snprintf(at, sizeof text - static_cast<size_t>(at - text), "%.0f", whole);
            }
        } else if (exponent >= 0) {
            put(digits.data(), static_cast<size_t>(exponent + 1));
            *at++ = '.';
            put(digits.data() + exponent + 1, static_cast<size_t>(count - exponent - 1));
        } else {
            *at++ = '0';
            *at++ = '.';
            for (int i = 0; i < -exponent - 1; ++i) *at++ = '0';
            put(digits.data(), static_cast<size_t>(count));
        }
    }
    const size_t length = static_cast<size_t>(at - text);
    if (static_cast<size_t>(last - first) < length) return nullptr;
    std::memcpy(first, text, length);
    return first + length;
}

// As printf's %.*f, which is what std::to_chars does in fixed notation.
inline Result Fixed(char *first, char *last, double value, int decimals) {
    const size_t room = static_cast<size_t>(last - first);
    std::string text(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
    if (text.size() > room) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

}  // namespace float_text

#endif
