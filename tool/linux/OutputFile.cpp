/*
 * Writes an output file so that its old content can be brought back if a later step fails. The
 * constructor resolves the name and settles whether the output is staged or goes straight through
 * a descriptor. For staged output the order is Prepare, writing to the staged file, Finish,
 * PutInPlace, then Discard to drop the old content or Restore to bring it back. PutInPlace renames
 * the staged file over the target, or copies its bytes into the target when the file itself must
 * stay. The shared State records how far this got, and the destructor removes what is left over.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Errors.h"
#include "Signals.h"

namespace tool {
namespace {

std::string Reason() { return std::strerror(errno); }

// Reads errno, so it has to be called before anything else can change it.
DataError Failure(const std::string &what, const std::string &path) {
    return DataError("cannot " + what + " " + path + ": " + Reason());
}

// "a/b.csv" gives "a", "/b.csv" gives "/" and "b.csv" gives ".".
std::string DirectoryOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Canonical(const std::string &path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

int OwnDescriptor(const std::string &path);

// Follows symbolic links to the file they finally name, which may not exist
// yet; a name for one of our descriptors is where it stops.
std::string FollowLinks(std::string path, const std::string &option) {
    for (int hops = 0; hops < 40; ++hops) {
        // Tested before lstat because /dev/stdout is itself a link: following it would end at
        // whatever file standard output was sent to, and that file would be replaced instead of
        // written through the descriptor.
        if (OwnDescriptor(path) >= 0) return path;
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = readlink(path.c_str(), target.data(), PATH_MAX);
        if (length < 0) return path;
        const std::string link(target.data(), static_cast<size_t>(length));
        // A relative target counts from the directory of the link: "out/a.csv" linking to "b.csv"
        // becomes "out/b.csv".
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
    for (const std::string &prefix :
         {std::string("/dev/fd/"), std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"), self}) {
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) continue;
        const std::string number = path.substr(prefix.size());
        // Nine digits at most keep atoi within the range of int; "/dev/fd/3/x" is refused here
        // too, for its slash.
        if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) return -1;
        return std::atoi(number.c_str());
    }
    return -1;
}

// A new file from a mkstemp pattern, registered for removal in the same breath.
int CreateRegistered(std::string &pattern, int &slot) {
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // A signal between creating the file and registering it would leave the file behind, so
    // signals wait until this returns.
    const SignalsHeld held;
    const int descriptor = mkostemp(buffer.data(), O_CLOEXEC);
    if (descriptor < 0) return -1;
    pattern = buffer.data();
    slot = RegisterStaged(pattern);
    return descriptor;
}

// Makes renames and unlinks in the directory last through a crash. It is a best effort: a failure
// is not reported.
void SyncDirectory(const std::string &directory) {
    const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

// Claims the blocks for `size` bytes without changing the file, so that
// writing them later cannot run out of space.
bool Reserve(int descriptor, uint64_t size) {
    // fallocate rejects a length of 0, yet an empty file needs no room.
    if (size == 0) return true;
    int result;
    do {
        result = fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Copies the first `size` bytes of one file over the start of another.
bool CopyBytes(int from, int to, uint64_t size) {
    // Works by offset, so neither descriptor's position moves. With this 1 MiB chunk, 2.5 MiB
    // takes rounds of 1, 1 and 0.5 MiB if no read falls short. Bytes of `to` beyond `size` stay,
    // and the caller truncates them.
    std::vector<char> chunk(1 << 20);
    uint64_t done = 0;
    while (done < size) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - done));
        const ssize_t got = pread(from, chunk.data(), want, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Reading 0 bytes sets no errno, and callers build their message from it.
            if (got == 0) errno = EIO;  // shorter than it was a moment ago
            return false;
        }
        // pwrite may take only part of the chunk; the rest is offered again from where it stopped.
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote = pwrite(to, chunk.data() + put, static_cast<size_t>(got - put),
                                         static_cast<off_t>(done + static_cast<uint64_t>(put)));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            put += wrote;
        }
        done += static_cast<uint64_t>(got);
    }
    return true;
}

uint64_t SizeOf(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

}  // namespace

// A descriptor or slot of -1 and an empty name mean there is nothing to close, release or remove,
// so each field goes back to that value once its file has been dealt with.
struct OutputFile::State {
    std::string resolved;  // after following symbolic links
    bool existed = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool hardLinked = false;
    int ownDescriptor = -1;  // /dev/stdout, /proc/self/fd/N: that descriptor of ours

    std::string temporary;  // the staged file
    int descriptor = -1;
    int slot = -1;  // in the list the signal handlers clear
    // A rename keeps the inode, so Restore can tell by it whether the file at the target is still
    // the one put there.
    uint64_t stagedInode = 0;

    int targetDescriptor = -1;  // in place: the target, opened when prepared
    std::string backup;         // the old content: a second link, or (in place) a copy
    int backupDescriptor = -1;
    int backupSlot = -1;
    bool keepBackup = false;  // it could not be put back: it is all that is left
    uint64_t oldSize = 0;
    bool put = false;  // the new content is (at least partly) in place
};

// Two existing files are the same if device and inode agree, whatever their names. Two that do not
// exist yet have no inode and are compared by path; an existing one never equals a missing one.
bool FileIdentity::operator==(const FileIdentity &other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode : path == other.path;
}

FileIdentity IdentityOfDescriptor(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) return {};
    return {true, status.st_dev, status.st_ino, ""};
}

void WriteAll(int descriptor, const char *data, size_t size, const std::string &what) {
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(descriptor, data + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure too, or the loop might never end.
        if (written <= 0) throw Failure("write", what);
        done += static_cast<size_t>(written);
    }
}

// Only looks and decides: it creates and changes no file, so a bad name is reported as a usage
// error before any output work begins.
OutputFile::OutputFile(std::string path, std::string option)
    : path_(std::move(path)), option_(std::move(option)), state_(std::make_unique<State>()) {
    const std::string named = option_ + " " + path_;
    if (path_.empty()) throw UsageError(option_ + " needs a file name");
    if (path_.back() == '/')
        throw UsageError(named + ": names a directory; give a file name (for example " + path_ + "out" +
                         (option_ == "--chart" ? ".svg" : ".csv") + ")");
    state_->ownDescriptor = OwnDescriptor(path_);
    state_->resolved = FollowLinks(path_, option_);
    // The name given may be a link that leads to /dev/stdout, so the resolved name is tested as
    // well.
    if (state_->ownDescriptor < 0) state_->ownDescriptor = OwnDescriptor(state_->resolved);
    if (state_->ownDescriptor >= 0) {
        staged_ = false;
        identity_ = IdentityOfDescriptor(state_->ownDescriptor);
        if (!identity_.exists)
            throw UsageError(named + ": descriptor " + std::to_string(state_->ownDescriptor) + " is not open");
        return;
    }
    struct stat status;
    if (stat(state_->resolved.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            throw UsageError(named + ": is a directory; give a file name (for example " + path_ + "/out" +
                             (option_ == "--chart" ? ".svg" : ".csv") + ")");
        identity_ = {true, status.st_dev, status.st_ino, ""};
        const std::string directory = Canonical(DirectoryOf(state_->resolved));
        // Files under /proc look regular, but no staged file can be created beside them. The slash
        // in the prefix keeps a directory such as "/process" out of this test.
        staged_ = S_ISREG(status.st_mode) && directory.compare(0, 6, "/proc/") != 0 && directory != "/proc";
        state_->existed = true;
        // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
        state_->mode = status.st_mode & 07777;
        state_->owner = status.st_uid;
        state_->group = status.st_gid;
        state_->hardLinked = status.st_nlink > 1;
        return;
    }
    // errno is still that of the stat above; only ENOENT can mean a file yet to be created.
    if (errno != ENOENT) throw UsageError(named + ": " + Reason());
    struct stat directoryStatus;
    const std::string directory = DirectoryOf(state_->resolved);
    if (stat(directory.c_str(), &directoryStatus) != 0 || !S_ISDIR(directoryStatus.st_mode))
        throw UsageError(named + ": the directory " + directory + " does not exist; create it first");
    // With the directory made canonical, "out.csv" and "./out.csv" get the same identity though
    // neither exists yet.
    identity_.path = Canonical(directory) + "/" + NameOf(state_->resolved);
}

OutputFile::~OutputFile() {
    for (int descriptor : {state_->descriptor, state_->targetDescriptor, state_->backupDescriptor})
        if (descriptor >= 0) close(descriptor);
    // Unlinked before the slots are released, so that a signal in between still finds the names
    // registered; a second unlink of the same name merely fails.
    if (!state_->temporary.empty()) unlink(state_->temporary.c_str());
    if (!state_->backup.empty() && !state_->keepBackup) unlink(state_->backup.c_str());
    ReleaseStaged(state_->slot);
    ReleaseStaged(state_->backupSlot);
}

void OutputFile::Prepare() {
    const std::string directory = DirectoryOf(state_->resolved);
    auto cannotCreate = [&] {
        return DataError("cannot create a temporary file in " + directory + " for " + option_ + " " + path_ + ": " +
                         Reason());
    };
    // Staged beside the target because a rename cannot cross file systems: "prices.csv" gets
    // ".prices.csv.tmp-" and six random characters.
    state_->temporary = directory + "/." + NameOf(state_->resolved) + ".tmp-XXXXXX";
    state_->descriptor = CreateRegistered(state_->temporary, state_->slot);
    if (state_->descriptor < 0) {
        // Still only a pattern, not a file of ours: cleared so that the destructor does not unlink
        // it.
        state_->temporary.clear();
        throw cannotCreate();
    }
    struct stat status;
    if (fstat(state_->descriptor, &status) == 0) state_->stagedInode = status.st_ino;
    if (!state_->existed) {
        // The umask can be read only by setting it, so it is put back at once. mkostemp creates
        // with mode 0600; a umask of 022 makes this 0644, as for any newly created file.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(state_->descriptor, 0666 & ~mask);
        return;
    }
    // Only a privileged process can give a new file another user's ownership;
    // anyone else writes such a file in place, which also spares the rename a
    // sticky directory would refuse.
    const bool keepsOwner = fchown(state_->descriptor, state_->owner, state_->group) == 0;
    // Comes after fchown, which can clear the setuid and setgid bits.
    fchmod(state_->descriptor, state_->mode);
    // A rename would leave the other hard links pointing to the old content, so such a file is
    // rewritten in place.
    inPlace_ = state_->hardLinked || !keepsOwner;
    if (!inPlace_) return;
    // Opened for reading as well, since the old bytes are copied out of it first. Opening it now
    // brings a missing permission to light before the output is written.
    state_->targetDescriptor = open(state_->resolved.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (state_->targetDescriptor < 0) {
        if (keepsOwner) throw Failure("write", path_);
        throw DataError("cannot replace " + path_ + ": it belongs to user " + std::to_string(state_->owner) +
                        ", a new file would not, and it cannot be written in place: " + Reason());
    }
    state_->backup = directory + "/." + NameOf(state_->resolved) + ".old-XXXXXX";
    state_->backupDescriptor = CreateRegistered(state_->backup, state_->backupSlot);
    if (state_->backupDescriptor < 0) {
        state_->backup.clear();
        throw cannotCreate();
    }
    // One byte is enough to learn whether this file system can reserve space at all; PutInPlace
    // claims the real sizes.
    if (!Reserve(state_->backupDescriptor, 1))
        throw DataError(
            "cannot update " + path_ + " in place (" +
            (state_->hardLinked ? std::string("it has other hard links") : std::string("its owner is kept")) +
            "): the file system of " + directory + " cannot reserve space first: " + Reason());
}

void OutputFile::Finish() {
    // Synced before the rename, or a crash could leave the target's name on content that never
    // reached the disk.
    if (fsync(state_->descriptor) != 0) throw Failure("write", path_);
    if (inPlace_) return;  // read again when copied into place
    const int descriptor = state_->descriptor;
    // Forgotten before close, so that the destructor does not close the number again if close
    // reports an error.
    state_->descriptor = -1;
    if (close(descriptor) != 0) throw Failure("write", path_);
}

// Needs Prepare and Finish first. With `alone`, a file system that cannot make a second link is
// accepted, and Restore then has nothing to bring back; without it, that is an error before the
// target changes.
void OutputFile::PutInPlace(bool alone) {
    if (!inPlace_) {
        if (state_->existed) {
            state_->backup = state_->temporary;
            // rfind picks the ".tmp-" that Prepare added even if the target's own name contains
            // one: ".a.csv.tmp-Xy12Zk" becomes ".a.csv.old-Xy12Zk".
            state_->backup.replace(state_->backup.rfind(".tmp-"), 5, ".old-");
            // The second link keeps the old file alive when the rename takes its name away. The
            // rename is atomic, so the target's name leads to either the old file or the new one.
            if (link(state_->resolved.c_str(), state_->backup.c_str()) != 0) {
                const bool noLinks = errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK;
                state_->backup.clear();
                if (!alone || !noLinks) throw Failure("keep the old content of", path_);
            }
        }
        if (rename(state_->temporary.c_str(), state_->resolved.c_str()) != 0) throw Failure("replace", path_);
        // The staged name is gone now, so neither a signal nor the destructor should try to remove
        // it.
        ReleaseStaged(state_->slot);
        state_->slot = -1;
        state_->temporary.clear();
        state_->put = true;
        return;
    }
    // Nothing in the target changes until its old bytes are safe and the
    // space for the new ones is claimed.
    const uint64_t size = SizeOf(state_->descriptor);
    state_->oldSize = SizeOf(state_->targetDescriptor);
    if (!Reserve(state_->backupDescriptor, state_->oldSize) ||
        !CopyBytes(state_->targetDescriptor, state_->backupDescriptor, state_->oldSize) ||
        fsync(state_->backupDescriptor) != 0)
        throw Failure("keep the old content of", path_);
    if (!Reserve(state_->targetDescriptor, size)) throw Failure("replace", path_);
    // Set before the copy, because a copy that fails halfway has already changed the target and
    // Restore must act.
    state_->put = true;
    // Truncating drops the old tail: 6 new bytes over 10 old ones would otherwise leave the last
    // 4.
    if (!CopyBytes(state_->descriptor, state_->targetDescriptor, size) ||
        ftruncate(state_->targetDescriptor, static_cast<off_t>(size)) != 0 || fsync(state_->targetDescriptor) != 0)
        throw Failure("replace", path_);
}

// Returns true if nothing had been put in place, and sets `why` only on failure. `put` is cleared
// first, so a second call does nothing.
bool OutputFile::Restore(std::string &why) noexcept {
    if (!state_->put) return true;
    state_->put = false;
    bool restored;
    if (inPlace_) {
        restored = CopyBytes(state_->backupDescriptor, state_->targetDescriptor, state_->oldSize) &&
                   ftruncate(state_->targetDescriptor, static_cast<off_t>(state_->oldSize)) == 0 &&
                   fsync(state_->targetDescriptor) == 0;
    } else if (!state_->backup.empty()) {
        restored = rename(state_->backup.c_str(), state_->resolved.c_str()) == 0;
        // The backup's name has become the target again, so there is nothing left to unlink.
        if (restored) state_->backup.clear();
    } else if (state_->existed) {
        errno = ENOTSUP;  // no second link could be made to keep it
        restored = false;
    } else {
        // It did not exist: take away what we put there, if it is still ours.
        struct stat status;
        // A target that is missing or has another inode is left alone and counts as restored.
        restored = lstat(state_->resolved.c_str(), &status) != 0 || status.st_ino != state_->stagedInode ||
                   unlink(state_->resolved.c_str()) == 0;
    }
    if (!restored) {
        // Worded before SyncDirectory, whose calls can change errno.
        why = "could not put " + path_ + " back as it was: " + Reason();
        if (!state_->backup.empty()) {
            why += "; its old content is in " + state_->backup;
            state_->keepBackup = true;
            // Released so that a signal does not delete the last copy of the old content.
            ReleaseStaged(state_->backupSlot);
            state_->backupSlot = -1;
        }
    }
    SyncDirectory(DirectoryOf(state_->resolved));
    return restored;
}

// For when the new content is to stay: the old content is removed, and a later Restore does
// nothing.
void OutputFile::Discard() noexcept {
    if (!state_->backup.empty()) unlink(state_->backup.c_str());
    state_->backup.clear();
    state_->put = false;
    SyncDirectory(DirectoryOf(state_->resolved));
}

// Returns the descriptor Prepare opened: -1 before that, and again after Finish unless the target
// is written in place. It still belongs to this object, so the caller must not close it.
int OutputFile::BeginStaging() const { return state_->descriptor; }

int OutputFile::OpenStraightThrough() const {
    // A duplicate, numbered 3 or higher, lets the caller close what it gets without closing our
    // own descriptor. It shares the file position, so output continues where earlier writes ended.
    const int descriptor = state_->ownDescriptor >= 0 ? fcntl(state_->ownDescriptor, F_DUPFD_CLOEXEC, 3)
                                                      : open(state_->resolved.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) throw Failure("write", path_);
    return descriptor;
}

// Opens the name as given, not the resolved one, and empties the file at once, with no backup. The
// caller closes the descriptor.
int OutputFile::OpenEmptied() const {
    const int descriptor = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) throw Failure("write", path_);
    return descriptor;
}

}  // namespace tool
