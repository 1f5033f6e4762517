// Which of a file's first lines is its header: the first whose field count
// fits the rows that follow and whose cells are names where those rows hold
// numbers. Title, comment, address and block-name lines above it are not.
#ifndef TAVREL_PRICEFILE_HEADER_LINE_H
#define TAVREL_PRICEFILE_HEADER_LINE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CsvReader.h"

namespace pricefile {

// How many lines of the file's start are looked at, and how many rows after a line decide it.
constexpr size_t kLeadingLinesLookedAt = 40;
constexpr size_t kRowsDecidingHeader = 8;
constexpr size_t kMostFieldsLookedAt = 4096;  // a wider line is left to the header's own checks
constexpr size_t kLongestLineLookedAt = 1 << 16;

// A non-blank line of the file's start, its bytes kept.
struct LeadingLine {
    std::string text;      // empty when too long to look at
    bool tooLong = false;  // longer than kLongestLineLookedAt: no header search over it
    bool hasQuote = false;
    long line = 0;
    Position at;  // of the line

    // The record as the header search keeps it: its bytes, unless too long to look at.
    static LeadingLine Of(const Record &record) {
        const bool tooLong = record.text.size() > kLongestLineLookedAt;
        return {tooLong ? std::string() : std::string(record.text),
                tooLong,
                record.hasQuote,
                record.line,
                {record.offset, record.line}};
    }
};

enum class LineKind {
    Names,      // column names over the rows after it
    Data,       // a row like the rows after it
    Undecided,  // as wide as the rows after it, which do not say
    Misfit,     // not as wide as the rows after it, or they hold no numbers: no header of theirs
};

struct HeaderFinding {
    size_t index = 0;  // into the lines
    LineKind kind = LineKind::Undecided;
    bool found = false;  // false: every line is a misfit
};

// The first line (of `lines`, in file order) as wide as the rows after it,
// and what they make of it. Undecided, index 0, when every line is a misfit.
// `delimiter` when known; else each line's own.
HeaderFinding FindHeaderLine(const std::vector<LeadingLine> &lines, std::optional<char> delimiter,
                             const std::string &source);

// A cell that is neither empty nor a number, a date or a time of day: a name.
bool HoldsText(std::string_view cell);

}  // namespace pricefile

#endif
