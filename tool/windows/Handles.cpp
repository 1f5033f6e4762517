/*
 * Ties runtime descriptors to Win32 handles, tells what an open handle refers to, and shapes paths
 * for the system calls. The two functions that examine a handle first make sure that it is a disk
 * file, so a pipe, a console or an invalid handle gets an empty identity or false.
 */
#include "Handles.h"

#include <fcntl.h>
#include <io.h>

#include <cstring>

namespace tool {

HANDLE HandleOf(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

int AdoptHandle(HANDLE handle) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) CloseHandle(handle);
    return descriptor;
}

FileIdentity IdentityOfHandle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return {};
    // The 128-bit ID (ReFS needs all of it; NTFS's file index is its low half).
    FILE_ID_INFO id;
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        uint64_t low, high;
        std::memcpy(&low, id.FileId.Identifier, sizeof low);
        std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
        // The halves are folded into one 64-bit number. Where the high half is zero, the low one
        // passes through unchanged.
        return {true, id.VolumeSerialNumber, low ^ high, ""};
    }
    BY_HANDLE_FILE_INFORMATION information;  // before Windows 8
    if (!GetFileInformationByHandle(handle, &information)) return {};
    const uint64_t index = static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    return {true, information.dwVolumeSerialNumber, index, ""};
}

bool DescribeDiskFile(HANDLE handle, DiskFile &file) {
    FILE_BASIC_INFO basic;
    FILE_STANDARD_INFO standard;
    // Both queries must succeed before anything is stored, so on false `file` is as the caller
    // left it.
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        return false;
    file.directory = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || standard.Directory;
    file.size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
    file.lastWrite = static_cast<uint64_t>(basic.LastWriteTime.QuadPart);
    file.links = standard.NumberOfLinks;
    return true;
}

std::wstring SystemPath(const std::wstring &path) {
    // With no buffer the call returns the length including the terminating null; the second call
    // returns it without, so the resize drops the terminator.
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), length, full.data(), nullptr));
    if (full.size() < MAX_PATH - 20 || full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0)
        return full;
    // A network path loses its two leading backslashes: \\server\share\a becomes
    // \\?\UNC\server\share\a.
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

HANDLE OpenToInspect(const std::wstring &path) {
    // Asking only for attributes and sharing everything avoids conflicts with other users of the
    // file; a directory can be opened only with FILE_FLAG_BACKUP_SEMANTICS.
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace tool
