#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "AsciiText.h"
#include "FloatText.h"

namespace pricefile {
namespace {

// The bytes of a digit-group separator at `at` besides the notation's own
// (an apostrophe, straight or as U+2019, which spreadsheets write for Swiss
// groups; a space, a no-break space U+00A0 or U+202F; in UTF-8 or as
// Windows-1252's single byte), or 0.
size_t GroupSeparatorAt(std::string_view text, size_t at, Notation notation) {
    const char c = text[at];
    if (c == notation.thousands() || c == '\'' || c == ' ' || c == '\xA0' || c == '\x92') return 1;
    if (text.compare(at, 2, "\xC2\xA0") == 0) return 2;
    if (text.compare(at, 3, "\xE2\x80\xAF") == 0 || text.compare(at, 3, "\xE2\x80\x99") == 0) return 3;
    return 0;
}

// A currency sign before a price: $, €, £, ¥ (UTF-8, or € as Windows-1252's byte).
size_t CurrencyAt(std::string_view text, size_t at) {
    if (at == text.size() || (text[at] >= '+' && text[at] <= '9')) return 0;  // a digit, sign or mark: the common case
    if (text[at] == '$' || text[at] == '\x80') return 1;
    for (std::string_view sign : {"\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5"})
        if (text.compare(at, sign.size(), sign) == 0) return sign.size();
    return 0;
}

// Rewrites a cell into plain C notation (sign, digits, '.', exponent) in
// `out`, refusing anything from_chars would read more loosely than a person:
// a second sign, a sign not followed by a digit or the mark, misplaced
// thousands separators. Digit groups are whole groups of three after a
// first group of one to three that does not start with 0 (0.507 is never
// 507), all with one kind of separator.
bool Normalised(std::string_view text, Notation notation, char *out, size_t capacity, size_t &length) {
    size_t at = 0, n = 0;
    auto put = [&](char c) {
        if (n == capacity) return false;
        out[n++] = c;
        return true;
    };
    at = CurrencyAt(text, 0);  // $-5 or -$5
    const bool currencyFirst = at > 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        if (text[at] == '-' && !put('-')) return false;
        ++at;
    }
    if (!currencyFirst) at += CurrencyAt(text, at);
    if (at == text.size() || !(IsDigit(text[at]) || text[at] == notation.decimal)) return false;

    // The integer part, with or without grouping.
    const size_t integerStart = at;
    size_t groupDigits = 0;
    std::string_view separator;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (IsDigit(c)) {
            ++groupDigits;
            if (!put(c)) return false;
            continue;
        }
        if (c == notation.decimal) break;
        const size_t width = GroupSeparatorAt(text, at, notation);
        if (width == 0) break;
        const std::string_view here = text.substr(at, width);
        if (separator.empty()) {
            if (groupDigits == 0 || groupDigits > 3 || text[integerStart] == '0') return false;
            separator = here;
        } else if (here != separator || groupDigits != 3) {
            return false;
        }
        groupDigits = 0;
        at += width - 1;
    }
    if (!separator.empty() && groupDigits != 3) return false;
    if (at == integerStart && (at == text.size() || text[at] != notation.decimal)) return false;
    if (at < text.size() && text[at] == notation.decimal) {
        if (!put('.')) return false;
        ++at;
        const size_t fractionStart = at;
        while (at < text.size() && IsDigit(text[at]))
            if (!put(text[at++])) return false;
        if (at == fractionStart && at == integerStart + 1) return false;  // the mark alone
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        if (!put('e')) return false;
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            if (!put(text[at])) return false;
            ++at;
        }
        const size_t exponentStart = at;
        while (at < text.size() && IsDigit(text[at]))
            if (!put(text[at++])) return false;
        if (at == exponentStart) return false;
    }
    length = n;
    return at == text.size();
}

FloatParse Parse(const char *first, const char *last, float &value) { return ParseFloat(first, last, value); }
FloatParse Parse(const char *first, const char *last, double &value) { return ParseDouble(first, last, value); }

// Whether a number in plain notation, which is not zero, is below 1 in
// magnitude: where it is out of range, it rounds to zero.
bool BelowOne(std::string_view plain) {
    const size_t exponentAt = plain.find('e');
    const std::string_view mantissa = plain.substr(0, exponentAt);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t firstDigit = mantissa.find_first_of("123456789");
    // The power of ten of the leading digit, from the mantissa alone.
    const long long lead = firstDigit < point ? static_cast<long long>(point - firstDigit) - 1
                                              : -static_cast<long long>(firstDigit - point);
    long long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        size_t at = exponentAt + 1;
        const bool negative = at < plain.size() && plain[at] == '-';
        if (at < plain.size() && (plain[at] == '-' || plain[at] == '+')) ++at;
        for (; at < plain.size() && exponent < 1000000000; ++at) exponent = exponent * 10 + (plain[at] - '0');
        if (negative) exponent = -exponent;
    }
    return lead + exponent < 0;
}

// Rounded to the nearest Number: zero (of the number's sign) when it is too
// small for a subnormal; finite but too large is OutOfRange.
template <class Number>
NumberProblem ParseFinite(std::string_view cell, Notation notation, Number &value) {
    const std::string_view text = Trimmed(cell);
    if (text.empty()) return NumberProblem::Empty;
    char small[128];
    std::string large;
    char *plain = small;
    if (text.size() > sizeof small) {
        large.resize(text.size());
        plain = large.data();
    }
    size_t length = 0;
    if (!Normalised(text, notation, plain, std::max(text.size(), sizeof small), length))
        return NumberProblem::NotANumber;
    Number parsed{};
    const FloatParse result = Parse(plain, plain + length, parsed);
    if (result == FloatParse::Invalid) return NumberProblem::NotANumber;
    if (result == FloatParse::OutOfRange && BelowOne(std::string_view(plain, length))) {
        value = plain[0] == '-' ? -Number(0) : Number(0);
        return NumberProblem::None;
    }
    if (result != FloatParse::Ok || !std::isfinite(parsed)) return NumberProblem::OutOfRange;
    value = parsed;
    return NumberProblem::None;
}

}  // namespace

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

NumberProblem ParsePrice(std::string_view cell, Notation notation, float &value) {
    return ParseFinite<float>(cell, notation, value);
}

std::optional<double> ParseNumber(std::string_view cell, Notation notation) {
    double value = 0;
    if (ParseFinite<double>(cell, notation, value) != NumberProblem::None) return std::nullopt;
    return value;
}

char *PutShortestDecimal(float value, char *at) { return PutShortestFloat(value, at); }

std::string ShortestDecimal(float value) {
    char buffer[32];
    return std::string(buffer, PutShortestDecimal(value, buffer));
}

WholeNumberProblem ParseWholeNumber(std::string_view text, int32_t &value) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty()) return WholeNumberProblem::NotWhole;
    for (char c : digits)
        if (!IsDigit(c)) return WholeNumberProblem::NotWhole;
    int64_t magnitude = 0;
    for (char c : digits) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::numeric_limits<int32_t>::max()) return WholeNumberProblem::TooLarge;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return WholeNumberProblem::None;
}

}  // namespace pricefile
