// Which column holds the prices.
#ifndef TAVREL_PRICEFILE_COLUMNS_H
#define TAVREL_PRICEFILE_COLUMNS_H

#include <cstddef>
#include <string>
#include <vector>

namespace pricefile {

struct ColumnChoice {
    size_t index;
    std::string note;  // for standard error when the choice was not the only one possible
};

// `names` are the header's names, trimmed and in UTF-8; so is `wanted` before
// it is matched. `wanted` empty means
// the default: the column named Close (any case, a trailing * allowed, or as
// European exports name it: Schluss, Clôture, ..., or <CLOSE>, Close/Last), else Adj
// Close, else Price, Last or 收盘. A wanted
// name matches exactly, else in any case, else, if it is a number, picks that
// column counting from 1. Throws DataError for no match and for a name that
// appears more than once.
ColumnChoice ChooseColumn(const std::vector<std::string> &names, const std::string &wanted, const std::string &source);

}  // namespace pricefile

#endif
