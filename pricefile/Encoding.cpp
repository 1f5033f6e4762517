/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, checks UTF-8, and recognises a byte-order
 * mark. Conversions meet in the code point: a converter decodes its input to one, then AppendUtf8
 * or PutUnit writes it out in the target encoding. The UTF-16 transcoder works on a stream in
 * chunks and expects the mark to have been read already, while the other functions take a whole
 * text in memory. No state is kept between calls.
 */
#include "Encoding.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "DataError.h"
#include "Location.h"

namespace pricefile {
namespace {

// The lead byte's high bits tell the length, and the bytes after it carry six bits each: 0x20AC
// becomes E2 82 AC. The code is not checked here, so callers must pass no surrogates and nothing
// above 0x10FFFF.
void AppendUtf8(uint32_t code, std::string &out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// 0x80 to 0x9F; the rest of the upper half is Latin-1. Unassigned bytes map to U+FFFD.
constexpr uint16_t kWindows1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                           0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Shifts rather than a memory copy, so the machine's own byte order does not matter: 0xD83D goes
// out as D8 3D in big-endian order, 3D D8 in little-endian.
void PutUnit(uint16_t unit, bool bigEndian, std::string &out) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// A text shorter than `head` gives false, since substr stops at its end.
bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

}  // namespace

MarkedEncoding ReadByteOrderMark(std::string_view head) {
    if (StartsWith(head, kUtf8ByteOrderMark)) return {Encoding::Utf8, kUtf8ByteOrderMark.size()};
    if (StartsWith(head, "\xFF\xFE")) return {Encoding::Utf16LittleEndian, 2};
    if (StartsWith(head, "\xFE\xFF")) return {Encoding::Utf16BigEndian, 2};
    return {};
}

// Strict: overlong forms, surrogates, codes above 0x10FFFF and sequences cut off at the end are
// all refused. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra;
        uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only start overlong forms of ASCII, so leaving them out here spares
        // two-byte sequences the range check below.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) return false;
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0 (overlong), ED A0 80
        // to 0xD800 (a surrogate), F4 90 80 80 to 0x110000 (past the last code point).
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

// Cannot fail, as every byte has an entry or is its own code point: 0x80 becomes E2 82 AC, 0xE9
// becomes C3 A9.
std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            AppendUtf8(c < 0xA0 ? kWindows1252High[c - 0x80] : c, out);
    }
    return out;
}

// Output is written chunk by chunk, so when this throws, `output` may already hold the text of
// earlier chunks.
void TranscodeUtf16ToUtf8(ByteSource &input, ByteSink &output, bool bigEndian, const std::string &source) {
    std::vector<unsigned char> chunk(1 << 20);
    std::string out;
    size_t carried = 0;  // bytes of an incomplete unit or pair kept from the last chunk
    long line = 1;
    for (;;) {
        const size_t got = input.Read(reinterpret_cast<char *>(chunk.data()) + carried, chunk.size() - carried);
        const size_t available = carried + got;
        // Only an empty read ends the input; a short one just makes a smaller chunk.
        const bool last = got == 0;
        size_t i = 0;
        out.clear();
        auto unit = [&](size_t at) {
            return static_cast<uint16_t>(bigEndian ? (chunk[at] << 8) | chunk[at + 1]
                                                   : (chunk[at + 1] << 8) | chunk[at]);
        };
        while (i + 2 <= available) {
            const uint16_t first = unit(i);
            uint32_t code = first;
            size_t used = 2;
            if (first >= 0xD800 && first <= 0xDBFF) {
                if (i + 4 > available) {
                    // The second half of the pair may come with the next read, so the high
                    // surrogate is carried over; after the last read nothing can complete it.
                    if (!last) break;
                    throw DataError(Location{source, line}.Prefix() +
                                    "broken UTF-16 (a lone surrogate); save the file again as UTF-8 or UTF-16");
                }
                const uint16_t second = unit(i + 2);
                if (second < 0xDC00 || second > 0xDFFF)
                    throw DataError(Location{source, line}.Prefix() +
                                    "broken UTF-16 (a lone surrogate); save the file again as UTF-8 or UTF-16");
                // Each half holds ten bits of the code less 0x10000: D83D DE00 gives 0x10000 +
                // 0xF400 + 0x200 = 0x1F600.
                code = 0x10000 + ((first - 0xD800u) << 10) + (second - 0xDC00u);
                used = 4;
            } else if (first >= 0xDC00 && first <= 0xDFFF) {
                throw DataError(Location{source, line}.Prefix() +
                                "broken UTF-16 (a lone surrogate); save the file again as UTF-8 or UTF-16");
            }
            if (code == '\n') ++line;
            AppendUtf8(code, out);
            i += used;
        }
        output.Write(out.data(), out.size());
        // At most three bytes remain, a high surrogate and half a unit, so the next read always
        // has room. They move to the front, where that read continues them; memmove because the
        // ranges may overlap.
        carried = available - i;
        std::memmove(chunk.data(), chunk.data() + i, carried);
        if (last) {
            // One odd byte is left here; a lone high surrogate has already thrown above.
            if (carried > 0)
                throw DataError(Location{source}.Prefix() +
                                "ends in the middle of a UTF-16 character; save the file again");
            return;
        }
    }
}

// Expects valid UTF-8, as the lead byte is trusted for the length. No byte-order mark is added.
void AppendAsUtf16(std::string_view utf8, bool bigEndian, std::string &out) {
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t code;
        size_t extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        // Beyond 16 bits a code is split into a surrogate pair, high half first: 0x1F600 less
        // 0x10000 is 0xF600, giving D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            PutUnit(static_cast<uint16_t>(0xD800 + (code >> 10)), bigEndian, out);
            PutUnit(static_cast<uint16_t>(0xDC00 + (code & 0x3FF)), bigEndian, out);
        } else {
            PutUnit(static_cast<uint16_t>(code), bigEndian, out);
        }
    }
}

}  // namespace pricefile
