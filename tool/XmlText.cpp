/*
 * Turns arbitrary bytes into text for XML. XmlText takes one code point at a time from DecodeUtf8,
 * lets Printable replace what may not appear, then escapes it or encodes it again with AppendUtf8.
 * Bad input never stops the loop: it becomes U+FFFD and the text goes on.
 */
#include "XmlText.h"

namespace tool {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at the start of `text` and its length in bytes; U+FFFD for
// one byte that does not begin a well-formed sequence.
char32_t DecodeUtf8(std::string_view text, size_t &length) {
    // Unsigned, because a plain char may be negative for bytes from 0x80 up and the range checks
    // below would fail.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    // Stays 1 until a whole sequence is accepted, so after a bad one decoding resumes at the very
    // next byte. The caller must pass at least one byte.
    length = 1;
    if (lead < 0x80) return lead;
    size_t extra;
    char32_t code;
    if (lead >= 0xC2 && lead <= 0xDF)
        extra = 1, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        extra = 2, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        extra = 3, code = lead & 0x07;
    else
        return kReplacement;
    if (text.size() <= extra) return kReplacement;
    for (size_t i = 1; i <= extra; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return kReplacement;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        code = code << 6 | (byte(i) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and codes past the Unicode range. E0 80 80 decodes to 0,
    // below the 0x800 that three bytes must reach.
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
    length = extra + 1;
    return code;
}

void AppendUtf8(std::string &out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// What XML 1.0 allows and a reader can see.
char32_t Printable(char32_t code) {
    if (code == '\t' || code == '\n' || code == '\r') return ' ';
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xFFFE || code == 0xFFFF) return kReplacement;
    return code;
}

}  // namespace

std::string XmlText(std::string_view text, size_t longest) {
    std::string out;
    size_t characters = 0;
    for (size_t at = 0, length; at < text.size(); at += length) {
        const char32_t code = Printable(DecodeUtf8(text.substr(at), length));
        // Counts code points, not bytes, and an escape such as &amp; counts as one. With longest =
        // 3, "abcd" gives "abc" and the ellipsis, which comes on top of the limit.
        if (++characters > longest) {
            out += "\xE2\x80\xA6";  // …
            break;
        }
        switch (code) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: AppendUtf8(out, code);
        }
    }
    return out;
}

}  // namespace tool
