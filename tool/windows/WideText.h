// Windows speaks UTF-16; the tool's text, its file names included, is UTF-8.
#ifndef TAVREL_TOOL_WINDOWS_WIDE_TEXT_H
#define TAVREL_TOOL_WINDOWS_WIDE_TEXT_H

#include <windows.h>

#include <string>

namespace tool {

std::wstring Wide(const std::string &text);
std::string Utf8(const std::wstring &text);

// The system's words for an error code, in UTF-8, without the final full stop.
std::string SystemReason(DWORD code);
// The same for GetLastError().
std::string LastReason();

}  // namespace tool

#endif
