/*
 * Writes a result to a temporary file beside its target and puts it in place only when complete,
 * so that a failed run leaves the old file as it was until Commit. The constructor resolves the
 * path and records what is there, BeginStaging creates the temporary file, and Commit syncs it and
 * replaces the target; without Commit, the destructor removes it. Targets that cannot be replaced,
 * such as pipes, are opened by OpenStraightThrough instead. A fixed table of staged names, shared
 * with the signal handler, covers runs ended by a signal.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Errors.h"

namespace tool {
namespace {

// Must run before another call overwrites the errno of the one that failed.
std::string Reason() { return std::strerror(errno); }

DataError Failure(const std::string &what, const std::string &path) {
    return DataError("cannot " + what + " " + path + ": " + Reason());
}

// "out.csv" gives ".", "/out.csv" gives "/" and "a/out.csv" gives "a".
std::string DirectoryOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path that cannot be resolved comes back as it was given.
std::string Canonical(const std::string &path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// Follows symbolic links to the file they finally name, which may not exist yet.
std::string FollowLinks(std::string path, const std::string &option) {
    // The bound ends a chain of links that leads back to itself.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = readlink(path.c_str(), target.data(), PATH_MAX);
        if (length < 0) return path;
        // readlink adds no terminating zero, so the length it returned sets the end.
        const std::string link(target.data(), static_cast<size_t>(length));
        // A relative target counts from the link's own directory: "a/out" pointing to "b.csv"
        // becomes "a/b.csv".
        path = !link.empty() && link[0] == '/' ? link : DirectoryOf(path) + "/" + link;
    }
    throw UsageError(option + " " + path + ": too many levels of symbolic links");
}

// /dev/stdout, /dev/fd/N, /proc/self/fd/N: one of our own descriptors, -1 otherwise.
int OwnDescriptor(const std::string &path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    const std::string self = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (const std::string &prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                     std::string("/proc/thread-self/fd/"), self}) {
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) continue;
        const std::string number = path.substr(prefix.size());
        // At most nine digits keeps the number within an int. "/dev/fd/3" gives 3, while
        // "/dev/fd/3/x" gives -1.
        if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) return -1;
        return std::atoi(number.c_str());
    }
    return -1;
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The staged files the signal handlers remove: fixed storage, no allocation.
constexpr int kSlots = 4;
char stagedPaths[kSlots][PATH_MAX];
// A volatile sig_atomic_t can be read in a handler that interrupts the code setting it.
volatile sig_atomic_t slotInUse[kSlots];

// The name is copied before its flag is set, so the handler cannot see a slot in use with half a
// name. Returns -1 when the path does not fit or no slot is free, a value ReleaseSlot accepts.
int TakeSlot(const std::string &path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slotInUse[i]) continue;
        std::memcpy(stagedPaths[i], path.c_str(), path.size() + 1);
        slotInUse[i] = 1;
        return i;
    }
    return -1;
}

void ReleaseSlot(int slot) {
    if (slot >= 0) slotInUse[slot] = 0;
}

// Runs at an arbitrary moment, so it keeps to calls allowed in a signal handler and to the fixed
// table.
extern "C" void RemoveStagedAndReraise(int signal) {
    for (int i = 0; i < kSlots; ++i)
        if (slotInUse[i]) unlink(stagedPaths[i]);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    // With the default action back, raising the signal again ends the process by that signal,
    // which is what its parent then sees.
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    raise(signal);
}

// Makes a rename in the directory itself durable. This is best effort: the output is already in
// place, so failures are ignored.
void SyncDirectory(const std::string &directory) {
    const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

}  // namespace

// Existing files are compared by device and inode, so two links to one file are equal; files yet
// to be created have only their path to compare.
bool FileIdentity::operator==(const FileIdentity &other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode : path == other.path;
}

FileIdentity IdentityOfDescriptor(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) return {};
    return {true, status.st_dev, status.st_ino, ""};
}

// One write may take only part of the data: if 60 of 100 bytes go out, the next call starts at
// data + 60 with 40 left. A result of 0 counts as a failure, as retrying it could loop forever.
void WriteAll(int descriptor, const char *data, size_t size, const std::string &what) {
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(descriptor, data + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw Failure("write", what);
        done += static_cast<size_t>(written);
    }
}

// Only examines the target: nothing is created or changed here, so bad usage is reported before
// any output exists.
OutputFile::OutputFile(std::string path, std::string option) : path_(std::move(path)), option_(std::move(option)) {
    const std::string named = option_ + " " + path_;
    if (path_.empty()) throw UsageError(option_ + " needs a file name");
    if (path_.back() == '/')
        throw UsageError(named + ": names a directory; give a file name (for example " + path_ + "out" +
                         (option_ == "--chart" ? ".svg" : ".csv") + ")");
    // Asked before links are followed: on Linux /dev/stdout is itself a link, and following it
    // would lose the descriptor number.
    ownDescriptor_ = OwnDescriptor(path_);
    resolved_ = FollowLinks(path_, option_);
    if (ownDescriptor_ < 0) ownDescriptor_ = OwnDescriptor(resolved_);
    if (ownDescriptor_ >= 0) {
        staged_ = false;
        identity_ = IdentityOfDescriptor(ownDescriptor_);
        if (!identity_.exists) throw UsageError(named + ": descriptor " + std::to_string(ownDescriptor_) + " is not open");
        return;
    }
    struct stat status;
    if (stat(resolved_.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            throw UsageError(named + ": is a directory; give a file name (for example " + path_ + "/out" +
                             (option_ == "--chart" ? ".svg" : ".csv") + ")");
        identity_ = {true, status.st_dev, status.st_ino, ""};
        const std::string directory = Canonical(DirectoryOf(resolved_));
        // Only a regular file can be swapped by renaming; a device or pipe must be written
        // directly, and /proc takes no temporary files. The directory is canonical here, so a link
        // leading into /proc is recognised too.
        staged_ = S_ISREG(status.st_mode) && directory.compare(0, 6, "/proc/") != 0 && directory != "/proc";
        existed_ = true;
        // Keeps the permission, set-ID and sticky bits and drops the file type.
        mode_ = status.st_mode & 07777;
        owner_ = status.st_uid;
        group_ = status.st_gid;
        hardLinked_ = status.st_nlink > 1;
        return;
    }
    // ENOENT is the one acceptable failure: the file may not exist yet. It also arises when the
    // directory is missing, which is checked next.
    if (errno != ENOENT) throw UsageError(named + ": " + Reason());
    struct stat directoryStatus;
    const std::string directory = DirectoryOf(resolved_);
    if (stat(directory.c_str(), &directoryStatus) != 0 || !S_ISDIR(directoryStatus.st_mode))
        throw UsageError(named + ": the directory " + directory + " does not exist; create it first");
    // Resolving the directory gives different spellings of one new file the same path, so that
    // their identities compare equal.
    identity_.path = Canonical(directory) + "/" + NameOf(resolved_);
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) close(descriptor_);
    // The slot is released only after the unlink, so a signal in between still finds the name.
    // After a successful Commit all three members are already cleared and nothing happens here.
    if (!temporary_.empty()) unlink(temporary_.c_str());
    ReleaseSlot(slot_);
}

int OutputFile::BeginStaging() {
    // Staging in the target's own directory keeps both names on one file system, which rename
    // requires. "a/out.csv" is staged as "a/.out.csv.tmp-" and six more characters.
    std::string pattern = DirectoryOf(resolved_) + "/." + NameOf(resolved_) + ".tmp-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // No signal may come between the file's creation and its registration.
    sigset_t cleanupSignals, previous;
    sigemptyset(&cleanupSignals);
    for (int signal : kCleanupSignals) sigaddset(&cleanupSignals, signal);
    sigprocmask(SIG_BLOCK, &cleanupSignals, &previous);
    const int descriptor = mkostemp(buffer.data(), O_CLOEXEC);
    // Saved because the calls that follow may change errno before Failure reads it.
    const int error = errno;
    if (descriptor >= 0) {
        temporary_ = buffer.data();
        slot_ = TakeSlot(temporary_);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    if (descriptor < 0) throw Failure("write", path_);
    descriptor_ = descriptor;
    if (existed_) {
        // The owner is set before the mode, since changing the owner can clear set-ID bits.
        if (fchown(descriptor, owner_, group_) != 0) { /* not ours to give away: keep our own */ }
        fchmod(descriptor, mode_);
    } else {
        // The mask can be read only by setting it, so it is put back at once. mkostemp creates
        // files as 0600; a mask of 022 turns that into the usual 0644.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(descriptor, 0666 & ~mask);
    }
    return descriptor;
}

void OutputFile::Commit() {
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (fsync(descriptor_) != 0) throw Failure("write", path_);
    if (close(descriptor_) != 0) {
        // Cleared even on failure, so that the destructor does not close the same number twice.
        descriptor_ = -1;
        throw Failure("write", path_);
    }
    descriptor_ = -1;
    if (hardLinked_) {
        // Renaming would split the links: copy the finished file into place instead.
        const int from = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        // Truncating and rewriting the existing file keeps its inode, so all of its names show the
        // new content.
        const int to = open(resolved_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (from < 0 || to < 0) {
            if (from >= 0) close(from);
            if (to >= 0) close(to);
            throw Failure("replace", path_);
        }
        std::vector<char> chunk(1 << 20);
        ssize_t got;
        while ((got = read(from, chunk.data(), chunk.size())) > 0) WriteAll(to, chunk.data(), static_cast<size_t>(got), path_);
        // The loop also stops on a read error; only a last result of 0 means the whole file was
        // copied.
        const bool synced = got == 0 && fsync(to) == 0;
        close(from);
        if (close(to) != 0 || !synced) throw Failure("replace", path_);
        unlink(temporary_.c_str());
    } else if (rename(temporary_.c_str(), resolved_.c_str()) != 0) {
        throw Failure("replace", path_);
    }
    // The temporary name no longer exists, so neither the destructor nor the handler may remove
    // it.
    temporary_.clear();
    ReleaseSlot(slot_);
    slot_ = -1;
    SyncDirectory(DirectoryOf(resolved_));
}

int OutputFile::OpenStraightThrough() const {
    // A duplicate can be closed without closing the tool's own descriptor; the minimum of 3 keeps
    // it clear of the standard streams.
    const int descriptor = ownDescriptor_ >= 0 ? fcntl(ownDescriptor_, F_DUPFD_CLOEXEC, 3)
                                               : open(resolved_.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) throw Failure("write", path_);
    return descriptor;
}

void RemoveStagedFilesOnSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveStagedAndReraise;
    sigemptyset(&action.sa_mask);
    for (int signal : kCleanupSignals) {
        struct sigaction previous;
        sigaction(signal, nullptr, &previous);
        // A signal ignored from the start stays ignored, as SIGHUP is under nohup.
        if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
}

}  // namespace tool
