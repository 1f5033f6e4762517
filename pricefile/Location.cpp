/*
 * Builds the start of an error message, where a column or its name counts only if the line is
 * known.
 */
#include "Location.h"

namespace pricefile {

std::string Location::Prefix() const {
    std::string out = file;
    if (line > 0) out += ":" + std::to_string(line);
    if (line > 0 && column > 0) out += ":" + std::to_string(column);
    out += ": ";
    if (line > 0 && column > 0 && !columnName.empty()) out += "column \"" + columnName + "\": ";
    return out;
}

}  // namespace pricefile
