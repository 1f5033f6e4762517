// The tool's descriptors on Windows are the C runtime's numbers for Win32
// file handles: every read, write, flush and check goes to the handle itself.
#ifndef TAVREL_TOOL_WINDOWS_HANDLES_H
#define TAVREL_TOOL_WINDOWS_HANDLES_H

#include <windows.h>

#include <string>

#include "OutputFile.h"

namespace tool {

HANDLE HandleOf(int descriptor);
// A descriptor that owns `handle` (closing it closes the handle); -1, with
// the handle closed, when the runtime has no number left.
int AdoptHandle(HANDLE handle);

// Volume serial number and file ID: the same file under any name. Not
// `exists` for anything but a file on a disk.
FileIdentity IdentityOfHandle(HANDLE handle);

// What the tool needs to know of a file on a disk.
struct DiskFile {
    bool directory = false;
    uint64_t size = 0;
    uint64_t lastWrite = 0;  // in 100 ns since 1601
    uint32_t links = 1;
};
// False for anything but a file (or folder) on a disk.
bool DescribeDiskFile(HANDLE handle, DiskFile &file);

// An absolute path, with the \\?\ prefix that lifts MAX_PATH when it is long.
std::wstring SystemPath(const std::wstring &path);

// Opens an existing file or directory only to look at it; INVALID_HANDLE_VALUE
// when it cannot be (GetLastError() says why).
HANDLE OpenToInspect(const std::wstring &path);

}  // namespace tool

#endif
