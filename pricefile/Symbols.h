// Files that hold several instruments, a column naming each row's symbol:
// each symbol is a series of its own, in its own time order, and every row
// keeps its place in the file. Memory stays at 12 bytes a row: the values
// are kept grouped by symbol, and the second pass finds each row's place by
// counting the rows of its symbol.
#ifndef TAVREL_PRICEFILE_SYMBOLS_H
#define TAVREL_PRICEFILE_SYMBOLS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Indicators.h"

namespace pricefile {

// A name a symbol column goes by: Symbol, Ticker, Code, Instrument, <TICKER> (any case).
bool NamesSymbols(const std::string &name);

// The symbol column: `by` empty takes the first column named as one, "none"
// none, anything else the column of that name (else DataError).
std::optional<size_t> ChooseSymbolColumn(const std::vector<std::string> &names, const std::string &by,
                                         size_t priceColumn, const std::string &source);

// Symbols numbered in the order they first appear.
class SymbolIds {
public:
    uint32_t IdOf(std::string_view symbol);
    size_t Count() const { return names_.size(); }
    const std::string &Name(uint32_t id) const { return names_[id]; }

private:
    std::unordered_map<std::string, uint32_t> ids_;
    std::vector<std::string> names_;
    uint32_t last_ = 0;  // rows of one symbol mostly come together
};

struct SymbolSeries {
    std::string name;
    size_t count = 0, offset = 0;  // rows, and where its values start
    bool reversed = false;         // computed from its last row to its first
    // Where the values of its k-th row (in file order) are.
    size_t IndexOf(size_t k) const { return offset + TimeIndex(k); }
    size_t TimeIndex(size_t k) const { return reversed ? count - 1 - k : k; }
};

struct SymbolGroups {
    size_t column = 0;  // of the symbols
    std::vector<SymbolSeries> symbols;
};

// In the second pass: each row's symbol to where its values are.
class SymbolSlots {
public:
    explicit SymbolSlots(const SymbolGroups &groups) : groups_(groups), seen_(groups.symbols.size()) {}
    // The index of the row's values, and whether they were written; false
    // for a row the groups have no place for (the file has changed).
    bool Next(std::string_view symbol, size_t &index, bool &written);

private:
    const SymbolGroups &groups_;
    SymbolIds ids_;
    std::vector<size_t> seen_;
};

}  // namespace pricefile

#endif
