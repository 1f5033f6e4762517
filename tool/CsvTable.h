// Reading and writing RFC 4180 CSV: quoted fields, CRLF or LF, a UTF-8
// byte-order mark tolerated. Fields are kept exactly as they stand.
#ifndef TAVREL_TOOL_CSV_TABLE_H
#define TAVREL_TOOL_CSV_TABLE_H

#include <stdexcept>
#include <string>
#include <vector>

namespace tool {

// Bad input data: reported with exit status 1.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CsvRecord {
    std::vector<std::string> fields;
    long line;  // line on which the record starts, counting from 1
};

struct CsvTable {
    CsvRecord header;
    std::vector<CsvRecord> rows;
    bool byteOrderMark = false;
    std::string lineEnd = "\n";  // the input's own: "\r\n" or "\n"
};

// Parses the whole text; `source` names it in error messages.
CsvTable ParseCsv(const std::string &text, const std::string &source);

// One record, quoting only the fields that need it, followed by lineEnd.
std::string FormatCsvRecord(const std::vector<std::string> &fields, const std::string &lineEnd);

}  // namespace tool

#endif
