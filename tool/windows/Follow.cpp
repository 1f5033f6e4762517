/*
 * Runs the tool on input that arrives over time: standard input, or a file that another program is
 * still appending to. RunStream picks the source, wraps it in a StreamInput and hands that to
 * pricefile::StreamRun, whose rows go to a RowTarget one by one. FollowedFile is the source for a
 * growing file: at the end of the file its Read waits instead of reporting an end, and it throws
 * once the file shrinks or its name leads elsewhere.
 */
#include "Follow.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <memory>

#include "DescriptorStream.h"
#include "Errors.h"
#include "Handles.h"
#include "InputName.h"
#include "Message.h"
#include "OutputFile.h"
#include "RowTarget.h"
#include "StreamInput.h"
#include "StreamRun.h"
#include "WideText.h"

namespace tool {
namespace {

// A file read to its end and then polled, as tail -f does where the system
// reports no changes: a read returns once bytes are appended. The file must
// stay the one opened and only grow.
class FollowedFile : public pricefile::ByteSource {
public:
    explicit FollowedFile(const std::string &path) : path_(path) {
        // FILE_FLAG_BACKUP_SEMANTICS lets a directory open too, so that the check below can name
        // the mistake. Sharing for writing is what lets the other program go on appending.
        handle_ = CreateFileW(SystemPath(Wide(path)).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) throw DataError("cannot open " + path + ": " + LastReason());
        DiskFile file;
        if (DescribeDiskFile(handle_, file) && file.directory)
            throw UsageError(path + " is a directory; give a CSV file to follow");
        identity_ = IdentityOfHandle(handle_);
    }
    ~FollowedFile() override { CloseHandle(handle_); }
    FollowedFile(const FollowedFile &) = delete;
    FollowedFile &operator=(const FollowedFile &) = delete;

    const FileIdentity &Identity() const { return identity_; }
    // `most` must be above 0: a read of 0 bytes counts as standing at the end, and the loop would
    // go on waiting.
    size_t Read(char *into, size_t most) override {
        const DWORD want = most > (1u << 30) ? (1u << 30) : static_cast<DWORD>(most);
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(handle_, into, want, &got, nullptr) && GetLastError() != ERROR_HANDLE_EOF)
                throw DataError("cannot read " + path_ + ": " + LastReason());
            if (got > 0) {
                offset_ += got;
                return got;
            }
            // Checked only when nothing is left to read, so the last bytes of a file that was
            // renamed away are still delivered before the error.
            CheckStillTheFile();
            Sleep(kPollMilliseconds);
        }
    }
    void Restart(uint64_t offset) override {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN))
            throw DataError("cannot read " + path_ + ": " + LastReason());
        // Kept equal to the handle's file pointer, since CheckStillTheFile compares it with the
        // file's size.
        offset_ = offset;
    }

private:
    void CheckStillTheFile() const {
        DiskFile file;
        // A size equal to offset_ is the normal state while waiting; with 5000 bytes read and a
        // size of 1200, the file was cut.
        if (DescribeDiskFile(handle_, file) && file.size < offset_)
            throw DataError(path_ + ": the file was truncated (to " + std::to_string(file.size) + " bytes, " +
                            std::to_string(offset_) +
                            " had been read); a followed file may only grow: start again once it is rewritten");
        // handle_ stays with the opened file even after a rename, so only opening the name again
        // shows a replacement. If the name is gone, the identity comes back without `exists` and
        // differs from that of the file on disk.
        const HANDLE named = OpenToInspect(SystemPath(Wide(path_)));
        const FileIdentity now = IdentityOfHandle(named);
        if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
        if (!(now == identity_))
            throw DataError(path_ +
                            ": the file was replaced or removed while it was followed; a followed file may only "
                            "grow: start again on the new one");
    }

    static constexpr DWORD kPollMilliseconds = 100;
    std::string path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    FileIdentity identity_;
    uint64_t offset_ = 0;
};

}  // namespace

// A named file only with --follow: --stream reads standard input.
int RunStream(const Settings &settings) {
    if (settings.stream && !settings.input.empty() && settings.input != "-")
        throw UsageError("--stream reads standard input on Windows; pipe the file in (type " + settings.input +
                         " | tavrel --stream), or follow it with --follow " + settings.input);
    auto note = [](const std::string &text) { Say(text); };
    const pricefile::RunOptions options = RunOptionsOf(settings, false);
    std::unique_ptr<FollowedFile> followed;
    // Opened before the target is made, so a file that cannot be followed ends the run first, and
    // its identity is ready to be passed on.
    if (settings.follow) followed = std::make_unique<FollowedFile>(settings.input);
    const std::string name = settings.follow ? settings.input : pricefile::InputName("-");
    RowTarget target(settings.output, followed ? followed->Identity() : IdentityOfDescriptor(0));
    DescriptorSource standardInput(0, name);
    // The cast gives both branches the common base type; without it the two unrelated classes
    // would not compile in one conditional.
    StreamInput input(followed ? static_cast<pricefile::ByteSource &>(*followed) : standardInput, name,
                      settings.follow ? "--follow" : "--stream");
    pricefile::StreamRun(input, name, options, note, [&](const std::string &row) { target.Write(row); });
    // Reached only when StreamRun returns; an exception leaves the target to its destructor.
    target.Close();
    return 0;
}

}  // namespace tool
