/*
 * Tells data from column names by trying each field as a number, a date and a time of day, and
 * numbers unnamed columns.
 */
#include "HeaderlessFile.h"

#include <cmath>

#include "Numbers.h"
#include "Timestamps.h"

namespace pricefile {

bool LooksLikeData(const std::vector<std::string_view> &fields) {
    bool number = false;
    for (std::string_view field : fields) {
        if (ParseNumber(field, Notation{'.'}) || ParseNumber(field, Notation{','})) {
            number = true;
            continue;
        }
        TimestampColumn date;
        date.Learn(field);
        if (!date.Readable() && std::isnan(SecondsOfDay(field))) return false;
    }
    // Dates and times alone are not enough: one field must be a number.
    return number;
}

std::vector<std::string> NumberedNames(size_t count) {
    std::vector<std::string> names;
    for (size_t k = 1; k <= count; ++k) names.push_back("column " + std::to_string(k));
    return names;
}

}  // namespace pricefile
