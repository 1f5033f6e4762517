// gzip input unpacked: one or more members, as gzip writes them.
#ifndef TAVREL_TOOL_GUNZIP_H
#define TAVREL_TOOL_GUNZIP_H

#include <string>

#include "ByteStream.h"

namespace tool {

// All of `from` (from where it stands) unpacked into `to`; throws DataError
// naming `name` for bytes that are not gzip or end too soon.
void Gunzip(pricefile::ByteSource &from, pricefile::ByteSink &to, const std::string &name);

}  // namespace tool

#endif
