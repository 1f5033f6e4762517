// Digits and letters as the files' numbers and names are compared: ASCII only,
// whatever the locale, so that no byte of UTF-8 or Windows-1252 text changes.
#ifndef TAVREL_PRICEFILE_ASCII_TEXT_H
#define TAVREL_PRICEFILE_ASCII_TEXT_H

#include <string>
#include <string_view>

namespace pricefile {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline std::string Lower(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A header cell as the names it is matched against are written: lowered and
// without the angle brackets of MetaTrader's and Stooq's <DATE>.
inline std::string Bare(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != '<' && c != '>') out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

}  // namespace pricefile

#endif
