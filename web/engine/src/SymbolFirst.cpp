/*
 * Copies what stands before the data rows as it is, then deals the rows into two strings by symbol
 * in one reading and joins them behind it.
 */
#include "SymbolFirst.h"

#include <vector>

#include "CsvReader.h"

namespace engine {

std::string WithSymbolFirst(const pricefile::TextInput &input, const pricefile::Layout &layout, size_t symbolColumn,
                            const std::string &symbol) {
    std::string head(layout.rows.offset, '\0'), first, rest;
    input.bytes.Restart(0);
    for (size_t done = 0; done < head.size();) {
        const size_t got = input.bytes.Read(head.data() + done, head.size() - done);
        if (got == 0) break;
        done += got;
    }
    pricefile::RecordReader reader(input.bytes, input.name, layout.rows, layout.delimiter);
    pricefile::Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    while (reader.Next(record)) {
        // Empty rows and rows with a wrong field count stay among the rest.
        bool mine = false;
        if (!record.text.empty()) {
            SplitFields(record, layout.delimiter, input.name, fields, scratch);
            mine = fields.size() == layout.names.size() && fields[symbolColumn] == symbol;
        }
        std::string &to = mine ? first : rest;
        to.append(record.text);
        // A last row without a line end gets one, as another row may now follow it: `B,2` moved
        // ahead would otherwise run into the next row.
        to.append(record.end.empty() ? std::string_view("\n") : record.end);
    }
    return head + first + rest;
}

}  // namespace engine
