/*
 * Turns cell text into finite numbers and a single back into text through std::from_chars and
 * std::to_chars, which ignore the locale, so the decimal separator is a point whatever the user's
 * settings.
 */
#include "Numbers.h"

#include <charconv>
#include <cmath>

namespace tool {
namespace {

std::string_view Trimmed(const std::string &cell) {
    std::string_view text(cell);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars accepts no leading plus, so "+1.5" is cut to "1.5" first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return text;
}

template <class Number>
std::optional<Number> ParseFinite(const std::string &cell) {
    const std::string_view text = Trimmed(cell);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must end where the cell does, so "12abc" gives nothing, and isfinite turns away the
    // "inf" and "nan" that from_chars reads.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<float> ParsePrice(const std::string &cell) { return ParseFinite<float>(cell); }

std::optional<double> ParseNumber(const std::string &cell) { return ParseFinite<double>(cell); }

std::string ShortestDecimal(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace tool
