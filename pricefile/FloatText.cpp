#include "FloatText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

template <class Number, class Convert>
FloatParse Parse(const char *first, const char *last, Number &value, Convert convert) {
    const std::string text(first, last);  // the C functions want it terminated
    char *end = nullptr;
    const Number parsed = convert(text.c_str(), &end);
    if (end != text.c_str() + text.size() || text.empty()) return FloatParse::Invalid;
    if (std::isinf(parsed) || (parsed == 0 && HasNonZeroDigit(first, last))) return FloatParse::OutOfRange;
    value = parsed;
    return FloatParse::Ok;
}

// The fewest significant digits that read back as `value` (positive), and
// of those the decimal nearest to it (ties to even, as printf rounds): the
// nearest decimal of that many digits, or where a power of two makes the
// gap below smaller than the one above, its neighbour.
void ShortestDigits(float value, std::string &digits, int &exponent) {
    for (int count = 1; count <= 9; ++count) {
        char nearest[40];
        std::snprintf(nearest, sizeof nearest, "%.*e", count - 1, static_cast<double>(value));
        long long mantissa = 0;
        const char *p = nearest;
        for (; *p != 'e'; ++p)
            if (*p != '.') mantissa = mantissa * 10 + (*p - '0');
        const int power = std::atoi(p + 1) - (count - 1);  // of the mantissa's last digit
        // The nearest, else a neighbour: both cannot read back where it does not.
        bool found = false;
        for (long long candidate : {mantissa, mantissa - 1, mantissa + 1}) {
            char text[40];
            std::snprintf(text, sizeof text, "%llde%d", candidate, power);
            if (candidate <= 0 || std::strtof(text, nullptr) != value) continue;
            found = true;
            digits = std::to_string(candidate);
            exponent = power + static_cast<int>(digits.size()) - 1;
            break;
        }
        if (!found) continue;
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        return;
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
    std::string digits;
    int exponent = 0;
    ShortestDigits(std::abs(value), digits, exponent);
    const int n = static_cast<int>(digits.size());
    const int scientificLength = n + (n > 1 ? 1 : 0) + 4;  // d.ddde+XX: a float's exponent has two digits
    const int fixedLength = exponent >= 0 ? std::max(n, exponent + 1) + (n - 1 > exponent ? 1 : 0) : 1 - exponent + n;
    if (negative) *at++ = '-';
    if (fixedLength <= scientificLength) {
        if (exponent >= n - 1)  // a whole number: its exact digits
            return at + std::snprintf(at, 48, "%.0f", std::abs(static_cast<double>(value)));
        if (exponent >= 0) {
            at = std::copy(digits.begin(), digits.begin() + exponent + 1, at);
            *at++ = '.';
            return std::copy(digits.begin() + exponent + 1, digits.end(), at);
        }
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -exponent - 1, '0');
        return std::copy(digits.begin(), digits.end(), at);
    }
    *at++ = digits[0];
    if (n > 1) {
        *at++ = '.';
        at = std::copy(digits.begin() + 1, digits.end(), at);
    }
    return at + std::snprintf(at, 8, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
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
