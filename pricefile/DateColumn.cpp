#include "DateColumn.h"

#include <cmath>

#include "BlankRow.h"
#include "CsvReader.h"
#include "Timestamps.h"

namespace pricefile {
namespace {

constexpr int kRowsLookedAt = 32;

std::string Bare(const std::string &name) {
    std::string out;
    for (char c : name)
        if (c != '<' && c != '>') out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

bool NamesTimesOfDay(const std::string &name) {
    const std::string bare = Bare(name);
    for (const char *word : {"time", "zeit", "uhrzeit", "hora", "heure", "ora", "\xE6\x97\xB6\xE9\x97\xB4"})
        if (bare == word) return true;
    return false;
}

bool IsNumberShape(DateShape shape) {
    return shape == DateShape::EpochSeconds || shape == DateShape::EpochMillis || shape == DateShape::Compact ||
           shape == DateShape::ExcelSerial;
}

}  // namespace

bool NamesDates(const std::string &name) {
    const std::string bare = Bare(name);
    for (const char *word : {"date", "datum", "time", "timestamp", "datetime", "date/time", "date time",
                             "fecha", "data", "open time", "open_time", "opentime", "trade date", "tradedate",
                             "\xE6\x97\xA5\xE6\x9C\x9F", "\xE6\x97\xB6\xE9\x97\xB4"})
        if (bare == word) return true;
    return false;
}

void FindDateColumn(const TextInput &input, Layout &layout) {
    const size_t columns = layout.names.size();
    std::vector<std::vector<std::string>> rows;
    {
        RecordReader reader(input.bytes, input.name, layout.rows, layout.delimiter);
        Record record;
        std::vector<std::string_view> fields;
        std::string scratch;
        while (rows.size() < kRowsLookedAt && reader.Next(record)) {
            if (IsBlankRecord(record, layout.delimiter)) continue;
            if (SplitFields(record, layout.delimiter, input.name, fields, scratch, columns) != columns)
                break;  // the first pass says what is wrong
            rows.emplace_back(fields.begin(), fields.end());
        }
    }
    auto learned = [&](size_t column, bool withTime, size_t time) {
        TimestampColumn times({withTime, NamesDates(layout.names[column])});
        for (const auto &row : rows) times.Learn(row[column], withTime ? std::string_view(row[time]) : "");
        return times;
    };
    auto readsAsDates = [&](size_t column) {
        if (column == layout.column || rows.empty()) return false;
        const TimestampColumn times = learned(column, false, 0);
        return times.Readable() && (!IsNumberShape(times.Shape()) || column == 0 || NamesDates(layout.names[column]));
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
    layout.timeColumn = layout.dateColumn;
    for (size_t k = 0; k < columns && !rows.empty(); ++k) {
        if (k == layout.dateColumn || k == layout.column) continue;
        if (!NamesTimesOfDay(layout.names[k]) && k != layout.dateColumn + 1) continue;
        bool timesOfDay = true;
        for (const auto &row : rows) timesOfDay = timesOfDay && !std::isnan(SecondsOfDay(row[k]));
        if (!timesOfDay) continue;
        if (!NamesTimesOfDay(layout.names[k]) && rows.front()[k].find(':') == std::string::npos) continue;
        if (learned(layout.dateColumn, true, k).Readable()) {
            layout.timeColumn = k;
            break;
        }
    }
}

}  // namespace pricefile
