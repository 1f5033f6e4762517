/*
 * Counts the digits after the decimal mark, then shifts that count by the exponent.
 */
#include "PriceDecimals.h"

namespace engine {

long CellDecimals(std::string_view cell, char decimalMark) {
    const size_t exponentAt = cell.find_first_of("eE");
    // Without an exponent, exponentAt is npos and substr takes the whole cell.
    const std::string_view mantissa = cell.substr(0, exponentAt);
    long decimals = 0;
    const size_t mark = mantissa.find(decimalMark);
    if (mark != std::string_view::npos)
        for (size_t i = mark + 1; i < mantissa.size() && mantissa[i] >= '0' && mantissa[i] <= '9'; ++i) ++decimals;
    if (exponentAt != std::string_view::npos) {
        std::string_view exponent = cell.substr(exponentAt + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.remove_prefix(1);
        long power = 0;
        // The bound stops the loop once power reaches 1000, so it never exceeds 9999 and a long
        // run of digits can't overflow it.
        for (size_t i = 0; i < exponent.size() && exponent[i] >= '0' && exponent[i] <= '9' && power < 1000; ++i)
            power = 10 * power + (exponent[i] - '0');
        // 1.25e1 gives 2 - 1 = 1; a large positive exponent takes the result below zero, which
        // callers must allow for.
        decimals += negative ? power : -power;
    }
    return decimals;
}

}  // namespace engine
