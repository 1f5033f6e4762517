#include "DescriptorStream.h"

#include <windows.h>

#include "Errors.h"
#include "Handles.h"
#include "OutputFile.h"
#include "WideText.h"

namespace tool {

size_t DescriptorSource::Read(char *into, size_t most) {
    const DWORD want = most > (1u << 30) ? (1u << 30) : static_cast<DWORD>(most);
    DWORD got = 0;
    if (!ReadFile(HandleOf(descriptor_), into, want, &got, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer is done
        throw DataError("cannot read " + name_ + ": " + SystemReason(error));
    }
    return got;
}

void DescriptorSource::Restart(uint64_t offset) {
    const HANDLE handle = HandleOf(descriptor_);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) && !(GetFileType(handle) != FILE_TYPE_DISK && offset == 0))
        throw DataError("cannot read " + name_ + ": " + LastReason());
}

// One thread reads here (the tool runs no others): in order only.
bool DescriptorSource::ReadsAnywhere() const { return false; }

size_t DescriptorSource::ReadAt(uint64_t offset, char *into, size_t most) const {
    return pricefile::ByteSource::ReadAt(offset, into, most);
}

bool IsTerminal(int descriptor) {
    DWORD mode;
    return GetConsoleMode(HandleOf(descriptor), &mode) != 0;
}

bool TerminalTakesEscapes(int descriptor) {
    DWORD mode;
    return GetConsoleMode(HandleOf(descriptor), &mode) != 0 && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void DescriptorSink::Write(const char *data, size_t size) { WriteAll(descriptor_, data, size, what_); }

}  // namespace tool
