/*
 * Finds a symbol column from the cells and dates of the rows, without looking at column names.
 * FindSymbolsByContent passes each candidate's rows to SymbolEvidence and takes the first column
 * it confirms; a column with a single value throughout is only a fallback. See compares each row
 * with the one before, so rows must arrive in file order. Unconfirmed puts a refusal by Confirmed
 * into words.
 */
#include "SymbolColumn.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "HeaderLine.h"
#include "Quoted.h"
#include "Symbols.h"

namespace pricefile {
namespace {

constexpr size_t kShortestCode = 4;

// Stock codes written as digits (000001, 600000): as wide as the first row's.
bool IsCode(std::string_view cell, size_t width) {
    // If the first row holds 000001, the width is 6: 600000 fits, 60000 does not.
    return cell.size() == width && width >= kShortestCode && cell.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

void FindSymbolsByContent(const Rows &rows, Layout &layout) {
    if (layout.column == layout.dateColumn) return;
    const size_t columns = layout.names.size();
    if (rows.size() < 2) return;
    TimestampColumn dates;
    for (const auto &row : rows) dates.Learn(row[layout.dateColumn]);
    if (!dates.Readable()) return;
    // Names before codes in digits; values that vary before a first run of one value.
    std::optional<size_t> oneRun[2];
    // The kind is the outer loop, so a confirmed text column wins over a digit column to its left.
    for (int kind = 0; kind < 2; ++kind) {
        for (size_t k = 0; k < columns; ++k) {
            if (k == layout.column || k == layout.dateColumn || k == layout.timeColumn) continue;
            bool fits = true;
            std::set<std::string> values;
            SymbolEvidence evidence;
            for (const auto &row : rows) {
                fits = fits && (kind == 0 ? HoldsText(row[k]) : IsCode(row[k], rows.front()[k].size()));
                values.insert(row[k]);
                evidence.See(row[k], row[layout.dateColumn]);
            }
            // A different value in every row gives no series to follow, so the column is passed
            // over.
            if (!fits || values.size() == rows.size()) continue;
            if (values.size() == 1) {
                if (!oneRun[kind]) oneRun[kind] = k;
                continue;
            }
            // Values that repeat: symbols when the dates repeat across them.
            TimestampColumn bySymbol, asOne;
            SymbolIds ids;
            for (const auto &row : rows) {
                bySymbol.Learn(row[layout.dateColumn], {}, ids.IdOf(row[k]));
                asOne.Learn(row[layout.dateColumn]);
            }
            if (evidence.Confirmed(bySymbol, asOne, ids.Count())) {
                layout.symbolColumn = k;
                layout.symbolsByContent = true;
                layout.symbolsInFirstRows = true;
                return;
            }
        }
    }
    // Reached only when no column with repeating values was confirmed; symbolsInFirstRows stays
    // untouched here.
    for (const auto &column : oneRun)
        if (column) {
            layout.symbolColumn = *column;
            layout.symbolsByContent = true;
            return;
        }
}

void SymbolEvidence::See(std::string_view symbol, std::string_view date) {
    // Rows A, B on one date and A, B on the next count 2: the second and the fourth.
    if (rows_++ > 0 && date == lastDate_ && symbol != lastSymbol_) ++sameDateOtherSymbol_;
    if (symbol != lastSymbol_) lastSymbol_.assign(symbol);
    if (date != lastDate_) lastDate_.assign(date);
}

bool SymbolEvidence::Confirmed(const TimestampColumn &bySymbol, const TimestampColumn &asOne, size_t symbols) const {
    if (symbols < 2 || symbols > kMostSymbols || !bySymbol.IsTime()) return false;
    // Expects bySymbol to have learned its rows under ids 0 to symbols - 1.
    for (size_t s = 0; s < symbols; ++s)
        if (bySymbol.Order(s) == TimeOrder::Neither) return false;
    // At least a quarter of the rows must share the previous row's date under another symbol; the
    // four rows A, B, A, B give 2 * 4 >= 4.
    const bool interleaved = sameDateOtherSymbol_ * 4 >= rows_;
    // Covers symbols stored one after another: each is in order, but the dates jump back where the
    // next begins, so the column as a whole is in neither order.
    const bool runsStartOver = asOne.Order() == TimeOrder::Neither;
    return interleaved || runsStartOver;
}

}  // namespace pricefile

namespace pricefile {

std::string SymbolEvidence::Unconfirmed(const TimestampColumn &bySymbol, const SymbolIds &symbols) const {
    if (symbols.Count() > kMostSymbols) return "it holds more than " + std::to_string(kMostSymbols) + " values";
    if (!bySymbol.IsTime()) return "not all its rows' dates are read as dates";
    for (uint32_t s = 0; s < symbols.Count(); ++s)
        if (bySymbol.Order(s) == TimeOrder::Neither)
            return "the rows of " + Quoted(symbols.Name(s)) + " are out of time order";
    // What remains once the tests above pass, which follow the order of those in Confirmed.
    return "its values stop taking turns on the dates";
}

}  // namespace pricefile
