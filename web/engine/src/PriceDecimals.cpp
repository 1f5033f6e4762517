#include "PriceDecimals.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "BlankRow.h"
#include "CsvReader.h"
#include "Numbers.h"

namespace engine {
namespace {

// The decimals one price cell is written with.
long CellDecimals(std::string_view cell, char decimalMark) {
    const size_t exponentAt = cell.find_first_of("eE");
    const std::string_view mantissa = cell.substr(0, exponentAt);
    long decimals = 0;
    const size_t mark = mantissa.find(decimalMark);
    if (mark != std::string_view::npos)
        for (size_t i = mark + 1; i < mantissa.size() && mantissa[i] >= '0' && mantissa[i] <= '9'; ++i) ++decimals;
    if (exponentAt != std::string_view::npos) {
        std::string_view exponent = cell.substr(exponentAt + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.remove_prefix(1);
        long power = 0;
        for (size_t i = 0; i < exponent.size() && exponent[i] >= '0' && exponent[i] <= '9' && power < 1000; ++i)
            power = 10 * power + (exponent[i] - '0');
        decimals += negative ? power : -power;
    }
    return decimals;
}

}  // namespace

size_t PriceDecimals(const pricefile::TextInput &input, const pricefile::Layout &layout,
                     const pricefile::SymbolGroups *groups, size_t symbol) {
    pricefile::RecordReader reader(input.bytes, input.name, layout.rows, layout.delimiter);
    pricefile::Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    long most = 0;
    while (reader.Next(record)) {
        if (pricefile::IsBlankRowQuick(record.text, layout.delimiter)) continue;
        SplitFields(record, layout.delimiter, input.name, fields, scratch);
        if (fields.size() != layout.names.size()) continue;
        if (groups && fields[groups->column] != groups->symbols[symbol].name) continue;
        const std::string_view cell = pricefile::Trimmed(fields[layout.column]);
        float value = 0;
        if (pricefile::ParsePrice(cell, layout.notation, value) != pricefile::NumberProblem::None) continue;
        most = std::max(most, CellDecimals(cell, layout.notation.decimal));
    }
    return static_cast<size_t>(most);
}

}  // namespace engine
