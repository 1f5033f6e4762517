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

DataError Failure(const std::string &what, const std::string &path) {
    return DataError("cannot " + what + " " + path + ": " + Reason());
}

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
        if (OwnDescriptor(path) >= 0) return path;
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = readlink(path.c_str(), target.data(), PATH_MAX);
        if (length < 0) return path;
        const std::string link(target.data(), static_cast<size_t>(length));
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
        if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) return -1;
        return std::atoi(number.c_str());
    }
    return -1;
}

// A new file from a mkstemp pattern, registered for removal in the same breath.
int CreateRegistered(std::string &pattern, int &slot) {
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const SignalsHeld held;
    const int descriptor = mkostemp(buffer.data(), O_CLOEXEC);
    if (descriptor < 0) return -1;
    pattern = buffer.data();
    slot = RegisterStaged(pattern);
    return descriptor;
}

void SyncDirectory(const std::string &directory) {
    const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

// Claims the blocks for `size` bytes without changing the file, so that
// writing them later cannot run out of space.
bool Reserve(int descriptor, uint64_t size) {
    if (size == 0) return true;
    int result;
    do {
        result = fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Copies the first `size` bytes of one file over the start of another.
bool CopyBytes(int from, int to, uint64_t size) {
    std::vector<char> chunk(1 << 20);
    uint64_t done = 0;
    while (done < size) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - done));
        const ssize_t got = pread(from, chunk.data(), want, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;  // shorter than it was a moment ago
            return false;
        }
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
        if (written <= 0) throw Failure("write", what);
        done += static_cast<size_t>(written);
    }
}

OutputFile::OutputFile(std::string path, std::string option) : path_(std::move(path)), option_(std::move(option)) {
    const std::string named = option_ + " " + path_;
    if (path_.empty()) throw UsageError(option_ + " needs a file name");
    if (path_.back() == '/')
        throw UsageError(named + ": names a directory; give a file name (for example " + path_ + "out" +
                         (option_ == "--chart" ? ".svg" : ".csv") + ")");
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
        staged_ = S_ISREG(status.st_mode) && directory.compare(0, 6, "/proc/") != 0 && directory != "/proc";
        existed_ = true;
        mode_ = status.st_mode & 07777;
        owner_ = status.st_uid;
        group_ = status.st_gid;
        hardLinked_ = status.st_nlink > 1;
        return;
    }
    if (errno != ENOENT) throw UsageError(named + ": " + Reason());
    struct stat directoryStatus;
    const std::string directory = DirectoryOf(resolved_);
    if (stat(directory.c_str(), &directoryStatus) != 0 || !S_ISDIR(directoryStatus.st_mode))
        throw UsageError(named + ": the directory " + directory + " does not exist; create it first");
    identity_.path = Canonical(directory) + "/" + NameOf(resolved_);
}

OutputFile::~OutputFile() {
    for (int descriptor : {descriptor_, targetDescriptor_, backupDescriptor_})
        if (descriptor >= 0) close(descriptor);
    if (!temporary_.empty()) unlink(temporary_.c_str());
    if (!backup_.empty() && !keepBackup_) unlink(backup_.c_str());
    ReleaseStaged(slot_);
    ReleaseStaged(backupSlot_);
}

void OutputFile::Prepare() {
    const std::string directory = DirectoryOf(resolved_);
    auto cannotCreate = [&] {
        return DataError("cannot create a temporary file in " + directory + " for " + option_ + " " + path_ + ": " +
                         Reason());
    };
    temporary_ = directory + "/." + NameOf(resolved_) + ".tmp-XXXXXX";
    descriptor_ = CreateRegistered(temporary_, slot_);
    if (descriptor_ < 0) {
        temporary_.clear();
        throw cannotCreate();
    }
    struct stat status;
    if (fstat(descriptor_, &status) == 0) stagedInode_ = status.st_ino;
    if (!existed_) {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(descriptor_, 0666 & ~mask);
        return;
    }
    // Only a privileged process can give a new file another user's ownership;
    // anyone else writes such a file in place, which also spares the rename a
    // sticky directory would refuse.
    const bool keepsOwner = fchown(descriptor_, owner_, group_) == 0;
    fchmod(descriptor_, mode_);
    inPlace_ = hardLinked_ || !keepsOwner;
    if (!inPlace_) return;
    targetDescriptor_ = open(resolved_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (targetDescriptor_ < 0) {
        if (keepsOwner) throw Failure("write", path_);
        throw DataError("cannot replace " + path_ + ": it belongs to user " + std::to_string(owner_) +
                        ", a new file would not, and it cannot be written in place: " + Reason());
    }
    backup_ = directory + "/." + NameOf(resolved_) + ".old-XXXXXX";
    backupDescriptor_ = CreateRegistered(backup_, backupSlot_);
    if (backupDescriptor_ < 0) {
        backup_.clear();
        throw cannotCreate();
    }
    if (!Reserve(backupDescriptor_, 1))
        throw DataError("cannot update " + path_ + " in place (" +
                        (hardLinked_ ? std::string("it has other hard links") : std::string("its owner is kept")) +
                        "): the file system of " + directory + " cannot reserve space first: " + Reason());
}

void OutputFile::Finish() {
    if (fsync(descriptor_) != 0) throw Failure("write", path_);
    if (inPlace_) return;  // read again when copied into place
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (close(descriptor) != 0) throw Failure("write", path_);
}

void OutputFile::PutInPlace(bool alone) {
    if (!inPlace_) {
        if (existed_) {
            backup_ = temporary_;
            backup_.replace(backup_.rfind(".tmp-"), 5, ".old-");
            if (link(resolved_.c_str(), backup_.c_str()) != 0) {
                const bool noLinks = errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK;
                backup_.clear();
                if (!alone || !noLinks) throw Failure("keep the old content of", path_);
            }
        }
        if (rename(temporary_.c_str(), resolved_.c_str()) != 0) throw Failure("replace", path_);
        ReleaseStaged(slot_);
        slot_ = -1;
        temporary_.clear();
        put_ = true;
        return;
    }
    // Nothing in the target changes until its old bytes are safe and the
    // space for the new ones is claimed.
    const uint64_t size = SizeOf(descriptor_);
    oldSize_ = SizeOf(targetDescriptor_);
    if (!Reserve(backupDescriptor_, oldSize_) || !CopyBytes(targetDescriptor_, backupDescriptor_, oldSize_) ||
        fsync(backupDescriptor_) != 0)
        throw Failure("keep the old content of", path_);
    if (!Reserve(targetDescriptor_, size)) throw Failure("replace", path_);
    put_ = true;
    if (!CopyBytes(descriptor_, targetDescriptor_, size) || ftruncate(targetDescriptor_, static_cast<off_t>(size)) != 0 ||
        fsync(targetDescriptor_) != 0)
        throw Failure("replace", path_);
}

bool OutputFile::Restore(std::string &why) noexcept {
    if (!put_) return true;
    put_ = false;
    bool restored;
    if (inPlace_) {
        restored = CopyBytes(backupDescriptor_, targetDescriptor_, oldSize_) &&
                   ftruncate(targetDescriptor_, static_cast<off_t>(oldSize_)) == 0 && fsync(targetDescriptor_) == 0;
    } else if (!backup_.empty()) {
        restored = rename(backup_.c_str(), resolved_.c_str()) == 0;
        if (restored) backup_.clear();
    } else if (existed_) {
        errno = ENOTSUP;  // no second link could be made to keep it
        restored = false;
    } else {
        // It did not exist: take away what we put there, if it is still ours.
        struct stat status;
        restored = lstat(resolved_.c_str(), &status) != 0 || status.st_ino != stagedInode_ ||
                   unlink(resolved_.c_str()) == 0;
    }
    if (!restored) {
        why = "could not put " + path_ + " back as it was: " + Reason();
        if (!backup_.empty()) {
            why += "; its old content is in " + backup_;
            keepBackup_ = true;
            ReleaseStaged(backupSlot_);
            backupSlot_ = -1;
        }
    }
    SyncDirectory(DirectoryOf(resolved_));
    return restored;
}

void OutputFile::Discard() noexcept {
    if (!backup_.empty()) unlink(backup_.c_str());
    backup_.clear();
    put_ = false;
    SyncDirectory(DirectoryOf(resolved_));
}

int OutputFile::OpenStraightThrough() const {
    const int descriptor = ownDescriptor_ >= 0 ? fcntl(ownDescriptor_, F_DUPFD_CLOEXEC, 3)
                                               : open(resolved_.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) throw Failure("write", path_);
    return descriptor;
}

}  // namespace tool
