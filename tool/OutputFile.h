// Where an output goes, and how it gets there without damaging anything.
//
// A regular file (or a missing one) is staged: written to a temporary file
// beside it, flushed, and put in place only on Commit, keeping the old file's
// mode, owner and hard links. Anything else (a device, a FIFO, /dev/stdout,
// /proc/self/fd/N) is written straight through, after every staged file is in
// place. Symbolic links are followed. A staged file is removed however the
// run ends, signals included.
#ifndef TAVREL_TOOL_OUTPUT_FILE_H
#define TAVREL_TOOL_OUTPUT_FILE_H

#include <sys/types.h>

#include <string>

namespace tool {

// The same file, whether or not it exists yet.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;  // canonical, for a file that does not exist yet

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

    // Staged targets: creates the temporary file and returns its descriptor,
    // which Commit flushes and closes. Throws DataError.
    int BeginStaging();
    // Puts the staged file in place. Throws DataError.
    void Commit();
    // Straight-through targets: opens the target for writing now; the
    // caller writes and closes. Throws DataError.
    int OpenStraightThrough() const;

private:
    std::string path_, option_;
    std::string resolved_;       // after following symbolic links
    FileIdentity identity_;
    bool staged_ = true;
    bool existed_ = false;
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    bool hardLinked_ = false;
    int ownDescriptor_ = -1;     // /dev/stdout, /proc/self/fd/N: that descriptor of ours
    std::string temporary_;
    int descriptor_ = -1;
    int slot_ = -1;              // in the list the signal handlers clear
};

// Removes staged files on SIGINT, SIGTERM, SIGHUP and SIGPIPE, then lets the
// signal do what it would have done.
void RemoveStagedFilesOnSignals();

// Writes everything or throws DataError naming `what`.
void WriteAll(int descriptor, const char *data, size_t size, const std::string &what);

}  // namespace tool

#endif
