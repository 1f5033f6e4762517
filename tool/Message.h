// The tool's messages on standard error, "tavrel: TEXT" and a line feed, each
// handed over whole and flushed: one write, so that a console never shows a
// UTF-8 character split across writes.
#ifndef TAVREL_TOOL_MESSAGE_H
#define TAVREL_TOOL_MESSAGE_H

#include <string>

namespace tool {

void Say(const std::string &text);

}  // namespace tool

#endif
