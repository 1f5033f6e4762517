/*
 * Copies out a file's leading non-blank records as rows, as long as each has one field per name in
 * the layout.
 */
#include "FirstRows.h"

#include "BlankRow.h"
#include "CsvReader.h"

namespace pricefile {

Rows FirstRows(const TextInput &input, const Layout &layout, size_t most) {
    Rows rows;
    RecordReader reader(input.bytes, input.name, layout.rows, layout.delimiter);
    Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    const size_t columns = layout.names.size();
    while (rows.size() < most && reader.Next(record)) {
        if (IsBlankRecord(record, layout.delimiter)) continue;
        if (SplitFields(record, layout.delimiter, input.name, fields, scratch, columns) != columns) break;
        // Copied into strings, since `fields` holds only views and is reused for the next record.
        rows.emplace_back(fields.begin(), fields.end());
    }
    return rows;
}

}  // namespace pricefile
