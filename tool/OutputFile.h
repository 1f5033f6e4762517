// Where an output goes, and how it gets there without damaging anything.
//
// A regular file (or a missing one) is staged: written to a temporary file
// beside it, created before any work is done, flushed, and put in place only
// when every output is ready. It is renamed over the old file, which stays
// linked under a second name until the run has succeeded. A file that renaming
// would harm - one with other hard links, one whose owner we cannot give the
// new file (so also one we may not rename over in a sticky directory) - is
// updated in place
// instead: its old bytes are copied aside, the space for the new ones reserved,
// then the staged bytes copied over it. Anything else (a device, a FIFO,
// /dev/stdout, /proc/self/fd/N) is written straight through, after every
// staged file is in place. Symbolic links are followed.
#ifndef TAVREL_TOOL_OUTPUT_FILE_H
#define TAVREL_TOOL_OUTPUT_FILE_H

#include <cstdint>
#include <memory>
#include <string>

namespace tool {

// The same file, whether or not it exists yet.
struct FileIdentity {
    bool exists = false;
    uint64_t device = 0;  // st_dev, or the volume serial number
    uint64_t inode = 0;   // st_ino, or the file index
    std::string path;     // canonical, for a file that does not exist yet

    bool operator==(const FileIdentity &other) const;
};

FileIdentity IdentityOfDescriptor(int descriptor);

class OutputFile {
public:
    // Checks the target; throws UsageError when it cannot be one (a
    // directory, a missing directory). `option` names it in messages.
    OutputFile(std::string path, std::string option);
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();

    const std::string &Path() const { return path_; }
    const std::string &Option() const { return option_; }
    const FileIdentity &Identity() const { return identity_; }
    bool IsStaged() const { return staged_; }
    bool UpdatesInPlace() const { return inPlace_; }

    // Staged targets, before any work: creates the staged file and decides
    // how it will be put in place, or throws DataError saying why it cannot be.
    void Prepare();
    // The staged file's descriptor, to write the new content to.
    int BeginStaging() const;
    // Flushes the staged file. Throws DataError; the target is untouched.
    void Finish();
    // Puts the new content in place, keeping the old until Discard or
    // Restore. `alone`: no other target depends on getting the old back.
    // Throws DataError.
    void PutInPlace(bool alone);
    // Puts the old content back; false (with `why`) when it could not be.
    bool Restore(std::string &why) noexcept;
    // Forgets the old content, once every target is in place.
    void Discard() noexcept;

    // Straight-through targets: opens the target for writing now; the
    // caller writes and closes. Throws DataError.
    int OpenStraightThrough() const;
    // Staged targets written without staging (rows that have no end to put
    // a staged file in place at): creates or empties the file now and opens
    // it for writing; the caller writes and closes. Throws DataError.
    int OpenEmptied() const;

private:
    std::string path_, option_;
    FileIdentity identity_;
    bool staged_ = true;
    bool inPlace_ = false;
    // How this system stages, replaces and restores: each platform's own
    // (linux/OutputFile.cpp, windows/OutputFile.cpp).
    struct State;
    std::unique_ptr<State> state_;
};

// Writes everything or throws DataError naming `what`.
void WriteAll(int descriptor, const char *data, size_t size, const std::string &what);

}  // namespace tool

#endif
