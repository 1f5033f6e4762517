/*
 * Picks the column that splits a file into symbols, numbers the symbols, and leads each row of the
 * second pass to its computed values. SymbolSlots numbers symbols afresh, so its ids match the
 * groups only when symbols first appear in the same order as in the first pass.
 */
#include "Symbols.h"

#include "AsciiText.h"
#include "DataError.h"
#include "HeaderWords.h"
#include "Location.h"
#include "Quoted.h"

namespace pricefile {

bool NamesSymbols(const std::string &name) { return IsHeaderWord(Bare(name), kSymbolName); }

std::optional<size_t> ChooseSymbolColumn(const std::vector<std::string> &names, const std::string &by,
                                         size_t priceColumn, const std::string &source) {
    if (by == "none") return std::nullopt;
    if (by.empty()) {
        for (size_t k = 0; k < names.size(); ++k)
            if (k != priceColumn && NamesSymbols(names[k])) return k;
        return std::nullopt;
    }
    // As --column matches: trimmed, exactly, else in any case.
    const size_t first = by.find_first_not_of(" \t"), last = by.find_last_not_of(" \t");
    const std::string wanted = first == std::string::npos ? by : by.substr(first, last - first + 1);
    // Exact matches in all columns go before any-case ones: with columns code and Code, "Code"
    // takes the second.
    for (bool anyCase : {false, true})
        for (size_t k = 0; k < names.size(); ++k)
            if (k != priceColumn && (anyCase ? Lower(names[k]) == Lower(wanted) : names[k] == wanted)) return k;
    std::string list;
    for (const std::string &name : names) list += (list.empty() ? "" : ", ") + Quoted(name);
    throw DataError(Location{source}.Prefix() + "--by " + by +
                    ": no column of that name (other than the prices); the "
                    "columns are " +
                    list + " (or --by none for one series)");
}

uint32_t SymbolIds::IdOf(std::string_view symbol) {
    if (!names_.empty() && names_[last_] == symbol) return last_;
    // The id is the size before the name is appended, so ids run from 0 without gaps and index
    // names_.
    const auto [at, added] = ids_.try_emplace(std::string(symbol), static_cast<uint32_t>(names_.size()));
    if (added) names_.emplace_back(symbol);
    return last_ = at->second;
}

bool SymbolSlots::Next(std::string_view symbol, size_t &index, bool &written) {
    const uint32_t id = ids_.IdOf(symbol);
    // Refuses a symbol beyond the groups, or one row more than its group counted.
    if (id >= groups_.symbols.size() || seen_[id] == groups_.symbols[id].count) return false;
    const SymbolSeries &series = groups_.symbols[id];
    // k counts in file order. Reversed, with count 3 and offset 10, k = 0 gives index 12.
    const size_t k = seen_[id]++;
    written = Indicators::IsWritten(series.TimeIndex(k));
    index = series.IndexOf(k);
    return true;
}

}  // namespace pricefile
