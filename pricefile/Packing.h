// What an input's first bytes say it is when it is not CSV text: gzip, which
// the host may unpack, or a file that needs another program first (a
// spreadsheet, an archive, a PDF), named in an error that says what to do.
#ifndef TAVREL_PRICEFILE_PACKING_H
#define TAVREL_PRICEFILE_PACKING_H

#include <string>
#include <string_view>

namespace pricefile {

enum class Packing { Text, Gzip, Refused };

struct Identified {
    Packing packing = Packing::Text;
    std::string problem;  // for Refused: the whole message, starting with the name
};

// `head` is the input's first bytes (a few hundred are enough); `name` its
// file name, or <stdin>. Gzip is taken from standard input or a name ending
// in .gz; gzip bytes under another name are refused, since the name says text.
Identified IdentifyPacking(std::string_view head, const std::string &name);

}  // namespace pricefile

#endif
