// The bytes that redraw the progress line, given to the terminal in one write:
// a carriage return, the line, then what clears the rest of the line before
// it: the erase-to-end escape, or, on a console that takes no escapes, spaces.
#ifndef TAVREL_TOOL_PROGRESSLINE_H
#define TAVREL_TOOL_PROGRESSLINE_H

#include <cstddef>
#include <string>

namespace tool {

// text empty: the line cleared. previousLength: the bytes of the line shown before.
std::string ProgressLine(const std::string &text, size_t previousLength, bool escapes);

}  // namespace tool

#endif
