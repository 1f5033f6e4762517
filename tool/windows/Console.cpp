#include "Console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace tool {
namespace {

UINT previousCodePage = 0;  // 0: not changed
HANDLE progressConsole = nullptr;
DWORD previousMode = 0;

// The mode can be read only from a console, so a stream redirected to a file or a pipe gives
// false.
bool IsConsole(DWORD which) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

void SetUpConsole() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Unbuffered, the runtime writes a message in pieces, and a console shows a
    // UTF-8 character cut between two writes as two wrong ones; buffered, each
    // message goes out whole when it is flushed.
    std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
    if (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE)) {
        const UINT codePage = GetConsoleOutputCP();
        if (codePage != 0 && codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) previousCodePage = codePage;
    }
    // The progress line redraws itself with an escape sequence.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode;
    if (GetConsoleMode(error, &mode) && !(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
        SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        progressConsole = error;
        previousMode = mode;
    }
}

void RestoreConsole() {
    if (previousCodePage != 0) SetConsoleOutputCP(previousCodePage);
    previousCodePage = 0;
    if (progressConsole) SetConsoleMode(progressConsole, previousMode);
    progressConsole = nullptr;
}

}  // namespace tool
