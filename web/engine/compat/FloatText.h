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
template <class Number>
Result Read(const char *first, const char *last, Number &value) {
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
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const float target = std::fabs(value);
    const double exact = static_cast<double>(target);
    if (!(exact >= 0x1p-125 && exact < 0x1p127)) return false;
    auto scaled = [&](double c, int k) { return k >= 0 ? c * kPowers[k] : c / kPowers[-k]; };
    int first = static_cast<int>(std::floor(std::log10(exact)));
    if (first < -22 || first > 22) return false;
    const double lead = scaled(exact, -first);
    if (lead >= 10) ++first;
    if (lead < 1) --first;
    for (int precision = 1; precision <= 9; ++precision) {
        const int power = first - precision + 1;
        if (power < -22 || power > 22) return false;
        const double middle = std::nearbyint(scaled(exact, -power));
        double best = -1, bestDistance = 0, secondDistance = -1;
        for (double candidate : {middle - 1, middle, middle + 1}) {
            if (candidate <= 0) continue;
            const double decimal = scaled(candidate, power);
            uint64_t bits;
            std::memcpy(&bits, &decimal, sizeof bits);
            if ((bits & ((uint64_t{1} << 29) - 1)) == (uint64_t{1} << 28)) return false;  // a midpoint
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
        if (secondDistance >= 0 && std::fabs(secondDistance - bestDistance) <= 1e-6 * scaled(1, power)) return false;
        digits = std::to_string(static_cast<long long>(best));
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
    std::string text;
    if (std::signbit(value)) text += '-';
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += "inf";
    } else if (value == 0) {
        text += '0';
    } else {
        std::string digits;
        int exponent = 0;
        ShortestDigits(value, digits, exponent);
        const int count = static_cast<int>(digits.size());
        std::string scientific = digits.substr(0, 1);
        if (count > 1) scientific += '.' + digits.substr(1);
        char power[16];
        std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        scientific += power;
        std::string fixed;
        if (exponent >= count - 1) {
            char whole[64];  // an integer: its every digit
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
            fixed = whole;
        } else if (exponent >= 0) {
            fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + '.' + digits.substr(static_cast<size_t>(exponent + 1));
        } else {
            fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        }
        text += fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (static_cast<size_t>(last - first) < text.size()) return nullptr;
    std::memcpy(first, text.data(), text.size());
    return first + text.size();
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
