// Where in a file a fault is, as every message starts: `file: `,
// `file:LINE: `, `file:LINE:COLUMN: ` and, when the column has a name,
// `file:LINE:COLUMN: column "NAME": `.
#ifndef TAVREL_PRICEFILE_LOCATION_H
#define TAVREL_PRICEFILE_LOCATION_H

#include <cstddef>
#include <string>
#include <utility>

namespace pricefile {

struct Location {
    explicit Location(std::string inFile, long atLine = 0, size_t atColumn = 0, std::string name = {})
        : file(std::move(inFile)), line(atLine), column(atColumn), columnName(std::move(name)) {}

    std::string file;
    long line = 0;           // counting from 1; 0 for the file as a whole
    size_t column = 0;       // counting from 1; 0 for the line as a whole
    std::string columnName;  // as the header writes it, or empty

    Location AtLine(long at) const { return Location(file, at); }
    Location AtColumn(size_t at, std::string name = {}) const { return Location(file, line, at, std::move(name)); }
    // The message's start, ending in ": ".
    std::string Prefix() const;
};

}  // namespace pricefile

#endif
