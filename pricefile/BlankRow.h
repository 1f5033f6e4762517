// A row with nothing in it but delimiters and spaces, as spreadsheets leave
// at the end (;;;;) or an editor as the last line, or the end-of-file byte
// 0x1A (Ctrl-Z) that DOS programs write as the last byte: written back as it
// is, with no values and no place in the series.
#ifndef TAVREL_PRICEFILE_BLANK_ROW_H
#define TAVREL_PRICEFILE_BLANK_ROW_H

#include <string_view>

#include "CsvReader.h"

namespace pricefile {

inline bool IsBlankRow(std::string_view text, char delimiter) {
    for (char c : text)
        if (c != delimiter && c != ' ' && c != '\t') return false;
    return true;
}

// Cheap for rows with a first cell: only a row that starts blank is looked at whole.
inline bool IsBlankRowQuick(std::string_view text, char delimiter) {
    return text.empty() || ((text[0] == delimiter || text[0] == ' ' || text[0] == '\t') && IsBlankRow(text, delimiter));
}

inline bool IsBlankRecord(const Record &record, char delimiter) {
    return IsBlankRowQuick(record.text, delimiter) || (record.end.empty() && record.text == "\x1A");
}

}  // namespace pricefile

#endif
