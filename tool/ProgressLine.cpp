#include "ProgressLine.h"

namespace tool {

std::string ProgressLine(const std::string &text, size_t previousLength, bool escapes) {
    std::string line = "\r" + text;
    if (escapes) return line + "\033[K";
    if (previousLength > text.size()) line.append(previousLength - text.size(), ' ');
    // A cleared line leaves the cursor where the next message starts.
    if (text.empty() && previousLength > 0) line += '\r';
    return line;
}

}  // namespace tool
