/*
 * Picks the column that holds a file's dates and, where there is one, the column with its times of
 * day, judging by header names and by how the cells of the first rows read. The date column has to
 * be settled before the search for times, since a candidate is accepted only if the two read
 * together. Results go into layout, whose names and price column must be set already.
 */
#include "DateColumn.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>

#include "AsciiText.h"
#include "HeaderWords.h"
#include "Timestamps.h"

namespace pricefile {
namespace {

constexpr size_t kRowsLookedAt = 32;

bool NamesTimesOfDay(const std::string &name) { return IsHeaderWord(Bare(name), kTimeOfDayName); }

}  // namespace

bool NamesDates(const std::string &name) {
    const std::string bare = Bare(name);
    // Within a longer name too: trade_date, startTime, Handelsdatum, 交易日期, 时间戳.
    return IsHeaderWord(bare, kDateName) || HoldsHeaderWord(bare, kDateNamePart);
}

void FindDateColumn(const Rows &firstRows, Layout &layout) {
    const size_t columns = layout.names.size();
    const Rows rows(firstRows.begin(),
                    firstRows.begin() + static_cast<std::ptrdiff_t>(std::min(firstRows.size(), kRowsLookedAt)));
    auto learned = [&](size_t column, bool withTime, size_t time) {
        TimestampColumn times({withTime, NamesDates(layout.names[column])});
        for (const auto &row : rows) times.Learn(row[column], withTime ? std::string_view(row[time]) : "");
        return times;
    };
    // Numbers that read as times (epochs, YYYYMMDD) are dates where the first column or the name says so,
    // or where they run one way or repeat (once for each symbol), as dates do and volumes do not.
    auto readsAsDates = [&](size_t column) {
        if (column == layout.column || rows.empty()) return false;
        const TimestampColumn times = learned(column, false, 0);
        if (!times.Readable()) return false;
        // Text that reads as dates is enough; bare numbers need the first column, a name or the
        // test below.
        if (!IsNumberShape(times.Shape()) || column == 0 || NamesDates(layout.names[column])) return true;
        std::set<std::string> values;
        for (const auto &row : rows) values.insert(row[column]);
        // 500, 300, 900 neither run one way nor repeat, so they are not dates; one value in all
        // rows is refused too.
        return times.IsTime() && values.size() > 1 &&
               (times.Order() != TimeOrder::Neither || values.size() < rows.size());
    };
    std::optional<size_t> named, byContent, nameOnly;
    for (size_t k = 0; k < columns; ++k) {
        const bool reads = readsAsDates(k);
        if (NamesDates(layout.names[k]) && k != layout.column) {
            if (reads && !named) named = k;
            if (!nameOnly) nameOnly = k;
        }
        if (reads && !byContent) byContent = k;
    }
    layout.dateColumn = named ? *named : byContent ? *byContent : nameOnly ? *nameOnly : 0;
    layout.datesByName = NamesDates(layout.names[layout.dateColumn]);
    // The same index in both means there is no separate time column.
    layout.timeColumn = layout.dateColumn;
    for (size_t k = 0; k < columns && !rows.empty(); ++k) {
        if (k == layout.dateColumn || k == layout.column) continue;
        if (!NamesTimesOfDay(layout.names[k]) && k != layout.dateColumn + 1) continue;
        bool timesOfDay = true;
        for (const auto &row : rows) timesOfDay = timesOfDay && !std::isnan(SecondsOfDay(row[k]));
        if (!timesOfDay) continue;
        // A neighbour without a telling name needs a colon in its first cell, since plain numbers
        // may also read as times of day.
        if (!NamesTimesOfDay(layout.names[k]) && rows.front()[k].find(':') == std::string::npos) continue;
        if (learned(layout.dateColumn, true, k).Readable()) {
            layout.timeColumn = k;
            break;
        }
    }
}

}  // namespace pricefile
