/*
 * Walks the records once and packs the labels into a single string, with one end offset per row
 * kept, so label i runs from the end before it (0 for the first) to ends[i].
 */
#include "RowLabels.h"

#include "BlankRow.h"
#include "CsvReader.h"

namespace engine {

RowLabels ReadRowLabels(const pricefile::TextInput &input, const pricefile::Layout &layout,
                        const pricefile::SymbolGroups *groups, size_t symbol) {
    RowLabels labels;
    pricefile::RecordReader reader(input.bytes, input.name, layout.rows, layout.delimiter);
    pricefile::Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    while (reader.Next(record)) {
        if (pricefile::IsBlankRowQuick(record.text, layout.delimiter)) continue;
        SplitFields(record, layout.delimiter, input.name, fields, scratch);
        const bool fits = fields.size() == layout.names.size();
        // The field count is tested first, as a short row may have no field at groups->column.
        if (groups && (!fits || fields[groups->column] != groups->symbols[symbol].name)) continue;
        if (fits) {
            labels.text += fields[layout.dateColumn];
            if (layout.timeColumn != layout.dateColumn) (labels.text += ' ') += fields[layout.timeColumn];
        }
        // Without groups, a row that doesn't fit still gets an end, equal to the one before: an
        // empty label that keeps later rows' indexes in step.
        labels.ends.push_back(static_cast<uint32_t>(labels.text.size()));
    }
    return labels;
}

}  // namespace engine
