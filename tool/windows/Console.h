// The console while the tool runs: standard streams in binary mode, so that
// the bytes written are the bytes meant (no LF to CRLF), and a console's
// output code page set to UTF-8, the tool's text, until it ends.
#ifndef TAVREL_TOOL_WINDOWS_CONSOLE_H
#define TAVREL_TOOL_WINDOWS_CONSOLE_H

namespace tool {

void SetUpConsole();
// Puts the console's code page and mode back; safe to call more than once.
void RestoreConsole();

}  // namespace tool

#endif
