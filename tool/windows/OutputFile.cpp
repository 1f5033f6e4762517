// The Windows way to the same guarantees: a staged file beside the target,
// created with FILE_SHARE_DELETE so that the control handler can remove it,
// flushed with FlushFileBuffers, then committed - over an existing target
// with ReplaceFileW, which keeps the old file under a backup name until the
// run has succeeded (and gives the new one the old one's attributes and
// security), to a new name with MoveFileExW(MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH). Devices (NUL, CON, COM1) are written straight
// through. Links are followed to the file they finally name.
#include "OutputFile.h"

#include <io.h>
#include <windows.h>

#include "Errors.h"
#include "Handles.h"
#include "Signals.h"
#include "WideText.h"

namespace tool {
namespace {

DataError Failure(const std::string &what, const std::string &path, DWORD error = GetLastError()) {
    return DataError("cannot " + what + " " + path + ": " + SystemReason(error));
}

size_t LastSeparator(const std::wstring &path) { return path.find_last_of(L"\\/"); }

std::wstring DirectoryOf(const std::wstring &path) {
    const size_t at = LastSeparator(path);
    if (at == std::wstring::npos) return L".";
    return at == 0 || (at == 2 && path[1] == L':') ? path.substr(0, at + 1) : path.substr(0, at);
}

std::wstring NameOf(const std::wstring &path) {
    const size_t at = LastSeparator(path);
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

// The user's spelling of the folder, for messages.
std::string DirectoryInMessages(const std::string &path) { return Utf8(DirectoryOf(Wide(path))); }

// Where a link, a junction or a substituted drive finally leads.
std::wstring FinalPath(HANDLE handle, const std::wstring &otherwise) {
    const DWORD length = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return otherwise;
    std::wstring path(length, L'\0');
    const DWORD written =
        GetFinalPathNameByHandleW(handle, path.data(), length, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (written == 0 || written >= length) return otherwise;
    path.resize(written);
    return path;
}

// Names of files that do not exist yet compare as Windows compares them.
std::string Folded(const std::wstring &path) {
    std::wstring upper = path;
    if (!upper.empty())
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.data(), static_cast<int>(path.size()), upper.data(),
                      static_cast<int>(upper.size()), nullptr, nullptr, 0);
    return Utf8(upper);
}

bool IsDevice(const std::wstring &full) { return full.compare(0, 4, L"\\\\.\\") == 0; }

// A name of our own beside the target: \dir\.NAME.tmp-PID-N.
std::wstring StagedName(const std::wstring &target, const wchar_t *kind, unsigned attempt) {
    return DirectoryOf(target) + L"\\." + NameOf(target) + kind + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(attempt);
}

std::string ForMessages(const std::wstring &path) {
    return Utf8(path.compare(0, 4, L"\\\\?\\") == 0 ? path.substr(4) : path);
}

}  // namespace

struct OutputFile::State {
    std::string resolved;  // the final path, after links, junctions and substituted drives
    bool existed = false;
    bool hardLinked = false;

    std::string temporary;  // the staged file
    int descriptor = -1;
    int slot = -1;  // in the list the control handler clears
    uint64_t stagedInode = 0;

    std::string backup;  // the old file, under its backup name until the run has succeeded
    int backupSlot = -1;
    bool keepBackup = false;  // it could not be put back: it is all that is left
    bool put = false;         // the new content is in place
};

// Wine gives the standard handles it makes of Unix descriptors no volume
// (serial number 0): there the file ID alone decides.
bool FileIdentity::operator==(const FileIdentity &other) const {
    if (exists != other.exists) return false;
    if (!exists) return path == other.path;
    return inode == other.inode && (device == other.device || device == 0 || other.device == 0);
}

FileIdentity IdentityOfDescriptor(int descriptor) { return IdentityOfHandle(HandleOf(descriptor)); }

void WriteAll(int descriptor, const char *data, size_t size, const std::string &what) {
    const HANDLE handle = HandleOf(descriptor);
    DWORD mode;
    const size_t most = GetConsoleMode(handle, &mode) ? 1 << 15 : 1 << 30;  // consoles take small pieces
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(size < most ? size : most);
        DWORD written = 0;
        if (!WriteFile(handle, data, piece, &written, nullptr) || written == 0) throw Failure("write", what);
        data += written;
        size -= written;
    }
}

OutputFile::OutputFile(std::string path, std::string option)
    : path_(std::move(path)), option_(std::move(option)), state_(std::make_unique<State>()) {
    const std::string named = option_ + " " + path_;
    if (path_.empty()) throw UsageError(option_ + " needs a file name");
    if (path_.back() == '/' || path_.back() == '\\')
        throw UsageError(named + ": names a directory; give a file name (for example " + path_ + "out" +
                         (option_ == "--chart" ? ".svg" : ".csv") + ")");
    const std::wstring full = SystemPath(Wide(path_));
    state_->resolved = Utf8(full);
    if (IsDevice(full)) {
        staged_ = false;
        identity_.path = Folded(full);
        return;
    }
    const HANDLE handle = OpenToInspect(full);
    if (handle != INVALID_HANDLE_VALUE) {
        DiskFile file;
        const bool disk = DescribeDiskFile(handle, file);
        if (disk && file.directory) {
            CloseHandle(handle);
            throw UsageError(named + ": is a directory; give a file name (for example " + path_ + "\\out" +
                             (option_ == "--chart" ? ".svg" : ".csv") + ")");
        }
        if (disk) {
            identity_ = IdentityOfHandle(handle);
            state_->existed = true;
            state_->hardLinked = file.links > 1;
            state_->resolved = Utf8(FinalPath(handle, full));
        } else {
            staged_ = false;
            identity_.path = Folded(full);
        }
        CloseHandle(handle);
        return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        throw UsageError(named + ": " + SystemReason(error));
    const DWORD folder = GetFileAttributesW(DirectoryOf(full).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
        throw UsageError(named + ": the directory " + DirectoryInMessages(path_) + " does not exist; create it first");
    identity_.path = Folded(full);
}

OutputFile::~OutputFile() {
    if (state_->descriptor >= 0) _close(state_->descriptor);
    if (!state_->temporary.empty()) DeleteFileW(Wide(state_->temporary).c_str());
    if (!state_->backup.empty() && !state_->keepBackup) DeleteFileW(Wide(state_->backup).c_str());
    ReleaseStaged(state_->slot);
    ReleaseStaged(state_->backupSlot);
}

void OutputFile::Prepare() {
    const std::wstring target = Wide(state_->resolved);
    DWORD error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        const std::wstring staged = StagedName(target, L".tmp-", attempt);
        const SignalsHeld held;  // created and registered in one step
        const HANDLE handle = CreateFileW(staged.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            continue;
        }
        state_->stagedInode = IdentityOfHandle(handle).inode;
        state_->descriptor = AdoptHandle(handle);
        if (state_->descriptor < 0) {
            DeleteFileW(staged.c_str());
            error = ERROR_TOO_MANY_OPEN_FILES;
            break;
        }
        state_->temporary = Utf8(staged);
        state_->slot = RegisterStaged(state_->temporary);
        return;
    }
    throw DataError("cannot create a temporary file in " + DirectoryInMessages(path_) + " for " + option_ + " " +
                    path_ + ": " + SystemReason(error));
}

void OutputFile::Finish() {
    if (!FlushFileBuffers(HandleOf(state_->descriptor))) throw Failure("write", path_);
    const int descriptor = state_->descriptor;
    state_->descriptor = -1;
    if (_close(descriptor) != 0) throw Failure("write", path_);
}

void OutputFile::PutInPlace(bool) {
    const std::wstring target = Wide(state_->resolved), staged = Wide(state_->temporary);
    if (state_->existed) {
        std::wstring backup = staged;
        backup.replace(backup.rfind(L".tmp-"), 5, L".old-");
        if (!ReplaceFileW(target.c_str(), staged.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                          nullptr)) {
            const DWORD error = GetLastError();
            // The old file was moved to the backup name, the new one not to its
            // place: the old one goes back.
            if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
                MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
            throw Failure("replace", path_, error);
        }
        state_->backup = Utf8(backup);
        state_->backupSlot = -1;  // kept until the run has succeeded, then removed
    } else if (!MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw Failure("replace", path_);
    }
    ReleaseStaged(state_->slot);
    state_->slot = -1;
    state_->temporary.clear();
    state_->put = true;
}

bool OutputFile::Restore(std::string &why) noexcept {
    if (!state_->put) return true;
    state_->put = false;
    const std::wstring target = Wide(state_->resolved);
    bool restored;
    DWORD error = 0;
    if (!state_->backup.empty()) {
        restored = MoveFileExW(Wide(state_->backup).c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (restored)
            state_->backup.clear();
        else
            error = GetLastError();
    } else {
        // It did not exist: take away what we put there, if it is still ours.
        const HANDLE handle = OpenToInspect(target);
        const bool ours = handle != INVALID_HANDLE_VALUE && IdentityOfHandle(handle).inode == state_->stagedInode;
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        restored = !ours || DeleteFileW(target.c_str());
        if (!restored) error = GetLastError();
    }
    if (!restored) {
        why = "could not put " + path_ + " back as it was: " + SystemReason(error);
        if (!state_->backup.empty()) {
            why += "; its old content is in " + ForMessages(Wide(state_->backup));
            state_->keepBackup = true;
        }
    }
    return restored;
}

void OutputFile::Discard() noexcept {
    if (!state_->backup.empty()) DeleteFileW(Wide(state_->backup).c_str());
    state_->backup.clear();
    state_->put = false;
}

int OutputFile::BeginStaging() const { return state_->descriptor; }

int OutputFile::OpenStraightThrough() const {
    const HANDLE handle = CreateFileW(Wide(state_->resolved).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw Failure("write", path_);
    const int descriptor = AdoptHandle(handle);
    if (descriptor < 0) throw Failure("write", path_, ERROR_TOO_MANY_OPEN_FILES);
    return descriptor;
}

int OutputFile::OpenEmptied() const {
    const HANDLE handle = CreateFileW(Wide(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw Failure("write", path_);
    const int descriptor = AdoptHandle(handle);
    if (descriptor < 0) throw Failure("write", path_, ERROR_TOO_MANY_OPEN_FILES);
    return descriptor;
}

}  // namespace tool
