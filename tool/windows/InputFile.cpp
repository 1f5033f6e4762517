/*
 * The Windows calls beneath the tool's file input: opening, describing, reading at an offset, and
 * temporary files. OpenToRead and AnonymousFile return descriptors that the caller ends with
 * Close. Describe records a file's identity, position, size and time of last write, and LyingNow
 * takes the size and time again later, in the same form, so that the two can be compared. Nothing
 * is kept here between calls, but the descriptor's file pointer is shared by whoever uses it.
 */
#include "InputFile.h"

#include <io.h>
#include <windows.h>

#include <vector>

#include "DescriptorStream.h"
#include "Errors.h"
#include "Handles.h"
#include "WideText.h"

namespace tool {
namespace system_file {

// A file in the temporary folder (TMP, else TEMP, else the profile's) that
// Windows deletes when it is closed, however the process ends.
int AnonymousFile(const std::string &purpose) {
    wchar_t folder[MAX_PATH + 2];
    const DWORD length = GetTempPathW(MAX_PATH + 2, folder);
    // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small; both
    // fall back to the current folder. The path ends in a backslash, so the name can follow
    // directly.
    std::wstring where = length > 0 && length <= MAX_PATH + 1 ? std::wstring(folder, length) : L".\\";
    DWORD error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        // The process ID keeps processes apart, and the tick count moves on with each attempt:
        // 5000, 5001, 5002. CREATE_NEW refuses a name already taken, which is the one error that
        // leads to another try.
        const std::wstring name = where + L".tavrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount64() + attempt);
        const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            const int descriptor = AdoptHandle(handle);
            if (descriptor >= 0) return descriptor;
            // Another name would not help here. AdoptHandle has closed the handle, and with that
            // the file is deleted.
            error = ERROR_TOO_MANY_OPEN_FILES;
            break;
        }
        error = GetLastError();
    }
    if (where.size() > 1 && where.back() == L'\\') where.pop_back();
    throw DataError("cannot create a temporary file in " + Utf8(where) + " for " + purpose + ": " +
                    SystemReason(error) + " (set TMP to a writable directory)");
}

// Returns 0 for an empty file and also when the size cannot be had.
uint64_t SizeOf(int descriptor) {
    LARGE_INTEGER size;
    return GetFileSizeEx(HandleOf(descriptor), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

// Moves the descriptor's file pointer and leaves it after the last byte read. Fewer than `most`
// bytes means that the end was reached.
size_t ReadAt(int descriptor, const std::string &name, uint64_t offset, char *into, size_t most) {
    DescriptorSource from(descriptor, name);
    from.Restart(offset);
    size_t got = 0;
    for (size_t more; got < most && (more = from.Read(into + got, most - got)) > 0;) got += more;
    return got;
}

// Closes the Win32 handle as well; for a descriptor from AnonymousFile this deletes the file.
void Close(int descriptor) { _close(descriptor); }

namespace {

// 25000003 ticks give 2 s and 500000300 ns. The seconds count from 1601, as the ticks do, so
// compare them only with other times made here.
struct timespec AsTimespec(uint64_t ticks) {  // of 100 ns
    struct timespec result = {};
    result.tv_sec = static_cast<time_t>(ticks / 10000000);
    result.tv_nsec = static_cast<long>(ticks % 10000000 * 100);
    return result;
}

}  // namespace

// A directory opens too, because of FILE_FLAG_BACKUP_SEMANTICS; Describe then refuses it with a
// clear message.
int OpenToRead(const std::string &path) {
    // Others may read, and even rename or delete it (a run with -o naming
    // it replaces it); writing meanwhile is what CheckUnchanged catches.
    const HANDLE handle = CreateFileW(SystemPath(Wide(path)).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw DataError("cannot read " + path + ": " + LastReason());
    const int descriptor = AdoptHandle(handle);
    if (descriptor < 0) throw DataError("cannot read " + path + ": " + SystemReason(ERROR_TOO_MANY_OPEN_FILES));
    return descriptor;
}

// Returns false, with the outputs untouched, for anything not on a disk, such as a pipe.
bool Describe(int descriptor, const std::string &name, FileIdentity &identity, uint64_t &at, Lying &file) {
    const HANDLE handle = HandleOf(descriptor);
    DiskFile disk;
    if (!DescribeDiskFile(handle, disk)) return false;
    if (disk.directory) throw DataError("cannot read " + name + ": it is a directory; give the CSV file inside it");
    identity = IdentityOfHandle(handle);
    LARGE_INTEGER here = {}, none = {};
    // Moving by 0 bytes only asks for the position, which need not be 0 for a descriptor already
    // partly read.
    SetFilePointerEx(handle, none, &here, FILE_CURRENT);
    at = here.QuadPart > 0 ? static_cast<uint64_t>(here.QuadPart) : 0;
    file.size = disk.size;
    file.modified = AsTimespec(disk.lastWrite);
    return true;
}

bool LyingNow(int descriptor, Lying &file) {
    DiskFile disk;
    if (!DescribeDiskFile(HandleOf(descriptor), disk)) return false;
    file.size = disk.size;
    file.modified = AsTimespec(disk.lastWrite);
    return true;
}

// A path that cannot be opened gives an identity without `exists`, not an error.
FileIdentity IdentityOfPath(const std::string &path) {
    const HANDLE named = OpenToInspect(SystemPath(Wide(path)));
    const FileIdentity identity = IdentityOfHandle(named);
    if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
    return identity;
}

}  // namespace system_file

}  // namespace tool
