#include "ProgramArguments.h"

#include <windows.h>
#include <shellapi.h>

#include "Console.h"
#include "WideText.h"

namespace tool {

// From the UTF-16 command line, so that any file name arrives whole, not
// squeezed through the ANSI code page as the narrow argv is.
ProgramArguments::ProgramArguments(int argc, char **argv) {
    SetUpConsole();
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        for (int i = 0; i < count; ++i) strings_.push_back(Utf8(wide[i]));
        LocalFree(wide);
    } else {
        strings_.assign(argv, argv + argc);
    }
    // "/?" asks for help as on every Windows command line; no file can be
    // named so ("?" is not allowed in Windows names).
    for (std::size_t i = 1; i < strings_.size(); ++i)
        if (strings_[i] == "/?") strings_[i] = "--help";
    for (std::string &text : strings_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
}

ProgramArguments::~ProgramArguments() { RestoreConsole(); }

}  // namespace tool
