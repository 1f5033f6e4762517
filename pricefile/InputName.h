// The name an input goes by in messages: its path, or <stdin>. Gzip is taken
// from standard input by this name too (Packing.cpp).
#ifndef TAVREL_PRICEFILE_INPUT_NAME_H
#define TAVREL_PRICEFILE_INPUT_NAME_H

#include <string>

namespace pricefile {

inline const std::string kStandardInputName = "<stdin>";

// `path` as a command line gives it: "-", or none, is standard input.
inline std::string InputName(const std::string &path) {
    return path.empty() || path == "-" ? kStandardInputName : path;
}

}  // namespace pricefile

#endif
