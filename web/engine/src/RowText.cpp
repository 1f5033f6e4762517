/*
 * Gathers labels and price precision in one walk over the records. Blank rows and other symbols'
 * rows drop out first, then a row adds its label if asked for, and last its price cell may raise
 * the largest decimal count.
 */
#include "RowText.h"

#include <algorithm>
#include <string_view>

#include "BlankRow.h"
#include "CsvReader.h"
#include "Numbers.h"
#include "PriceDecimals.h"

namespace engine {

RowText ReadRowText(const pricefile::TextInput &input, const pricefile::Layout &layout,
                    const pricefile::SymbolGroups *groups, size_t symbol, bool labels) {
    RowText text;
    pricefile::RecordReader reader(input.bytes, input.name, layout.rows, layout.delimiter);
    pricefile::Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    // Starting at 0 keeps negative counts from CellDecimals out of the result, so the cast to
    // size_t below is sound.
    long most = 0;
    while (reader.Next(record)) {
        if (pricefile::IsBlankRowQuick(record.text, layout.delimiter)) continue;
        SplitFields(record, layout.delimiter, input.name, fields, scratch);
        const bool fits = fields.size() == layout.names.size();
        if (groups && (!fits || fields[groups->column] != groups->symbols[symbol].name)) continue;
        if (labels) {
            if (fits) {
                text.labels += fields[layout.dateColumn];
                if (layout.timeColumn != layout.dateColumn) (text.labels += ' ') += fields[layout.timeColumn];
            }
            text.ends.push_back(static_cast<uint32_t>(text.labels.size()));
        }
        // This comes after the label step, because a row with the wrong field count still takes up
        // a label slot but has no dependable price column.
        if (!fits) continue;
        const std::string_view cell = pricefile::Trimmed(fields[layout.column]);
        float value = 0;
        // The parsed value itself is not used; parsing only decides whether the cell's decimals
        // count.
        if (pricefile::ParsePrice(cell, layout.notation, value) != pricefile::NumberProblem::None) continue;
        most = std::max(most, CellDecimals(cell, layout.notation.decimal));
    }
    text.priceDecimals = static_cast<size_t>(most);
    return text;
}

}  // namespace engine
