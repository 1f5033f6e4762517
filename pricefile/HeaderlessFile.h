// A first line that is data, not column names: numbers, dates and times of
// day only, as kline and history-center exports start.
#ifndef TAVREL_PRICEFILE_HEADERLESS_FILE_H
#define TAVREL_PRICEFILE_HEADERLESS_FILE_H

#include <string>
#include <string_view>
#include <vector>

namespace pricefile {

bool LooksLikeData(const std::vector<std::string_view> &fields);

// The names a file without a header gets: "column 1", "column 2", ...
std::vector<std::string> NumberedNames(size_t count);

}  // namespace pricefile

#endif
