/*
 * Builds the whole line first, then writes and flushes it.
 */
#include "Message.h"

#include <cstdio>

namespace tool {

void Say(const std::string &text) {
    const std::string line = "tavrel: " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace tool
