/*
 * Reads and writes a descriptor's bytes through its Win32 handle. Read takes them in order at the
 * handle's file pointer, which Restart moves. ReadAt goes by offset, on a second handle that
 * ReadsAnywhere opens and keeps in again_; until ReadsAnywhere has succeeded, ReadAt falls back to
 * the base class.
 */
#include "DescriptorStream.h"

#include <windows.h>

#include "Errors.h"
#include "Handles.h"
#include "OutputFile.h"
#include "WideText.h"

namespace tool {

size_t DescriptorSource::Read(char *into, size_t most) {
    // ReadFile counts in 32 bits: 4 GiB merely cast would become 0, and a read of 0 bytes looks
    // like the end.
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
    // A pipe or console cannot seek: there a failed move to 0 is let pass and reading goes on from
    // where it stands, while any other offset throws.
    if (!SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) && !(GetFileType(handle) != FILE_TYPE_DISK && offset == 0))
        throw DataError("cannot read " + name_ + ": " + LastReason());
}

DescriptorSource::~DescriptorSource() {
    // Only the second handle is closed; descriptor_ stays open for its owner.
    if (again_ != nullptr) CloseHandle(static_cast<HANDLE>(again_));
}

// A file on a disk that can be opened again (not, say, one another program
// opened without sharing it for reading): else it is read in order only.
bool DescriptorSource::ReadsAnywhere() const {
    if (again_ != nullptr) return true;
    const HANDLE handle = HandleOf(descriptor_);
    if (GetFileType(handle) != FILE_TYPE_DISK) return false;
    // The new handle has a file pointer of its own, so ReadAt does not disturb the place where
    // Read goes on.
    const HANDLE again = ReOpenFile(handle, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (again == INVALID_HANDLE_VALUE) return false;
    again_ = again;
    return true;
}

// Each read names its offset; the threads share no file pointer.
size_t DescriptorSource::ReadAt(uint64_t offset, char *into, size_t most) const {
    if (again_ == nullptr) return pricefile::ByteSource::ReadAt(offset, into, most);
    size_t got = 0;
    while (got < most) {
        const uint64_t from = offset + got;
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        const size_t left = most - got;
        const DWORD want = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD more = 0;
        if (!ReadFile(static_cast<HANDLE>(again_), into + got, want, &more, &at)) {
            const DWORD error = GetLastError();
            // With an OVERLAPPED, a read at the end fails with this code; the bytes got so far are
            // returned.
            if (error == ERROR_HANDLE_EOF) break;
            throw DataError("cannot read " + name_ + ": " + SystemReason(error));
        }
        if (more == 0) break;
        got += more;
    }
    return got;
}

bool IsTerminal(int descriptor) {
    DWORD mode;
    // Fails for a file or a pipe, which have no console mode.
    return GetConsoleMode(HandleOf(descriptor), &mode) != 0;
}

bool TerminalTakesEscapes(int descriptor) {
    DWORD mode;
    return GetConsoleMode(HandleOf(descriptor), &mode) != 0 && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void DescriptorSink::Write(const char *data, size_t size) { WriteAll(descriptor_, data, size, what_); }

}  // namespace tool
