/*
 * Runs the tool a row at a time, either on a growing file or on a stream that ends. RunStream
 * opens the input, builds the RowTarget and then the StreamInput over it, and StreamRun hands each
 * finished row to the target. For --follow the source is a FollowedFile, whose Read waits at the
 * end of the file instead of reporting it, after checking that the path still names the same file
 * and that it has not shrunk.
 */
#include "Follow.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "DescriptorStream.h"
#include "Errors.h"
#include "InputName.h"
#include "Message.h"
#include "OutputFile.h"
#include "RowTarget.h"
#include "StreamInput.h"
#include "StreamRun.h"

namespace tool {
namespace {

// A file read to its end and then waited on: a read returns once bytes are
// appended. The file must stay the one opened and only grow.
class FollowedFile : public pricefile::ByteSource {
public:
    explicit FollowedFile(const std::string &path) : path_(path) {
        descriptor_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0) throw DataError("cannot open " + path + ": " + std::strerror(errno));
        struct stat status;
        if (fstat(descriptor_, &status) != 0) throw DataError("cannot read " + path + ": " + std::strerror(errno));
        if (S_ISDIR(status.st_mode)) throw UsageError(path + " is a directory; give a CSV file to follow");
        // Kept to compare with what the path names later: the open descriptor stays on the old
        // file even after another is renamed over it.
        device_ = status.st_dev;
        inode_ = status.st_ino;
        regular_ = S_ISREG(status.st_mode);
        // Without inotify (a file system that does not report changes) it polls.
        notify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        // The watch is set before the first read, so bytes appended between a read that finds the
        // end and the wait leave an event queued, and the wait ends at once.
        if (notify_ >= 0 &&
            inotify_add_watch(notify_, path.c_str(), IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF) < 0) {
            close(notify_);
            notify_ = -1;
        }
    }
    ~FollowedFile() override {
        if (notify_ >= 0) close(notify_);
        close(descriptor_);
    }
    FollowedFile(const FollowedFile &) = delete;
    FollowedFile &operator=(const FollowedFile &) = delete;

    size_t Read(char *into, size_t most) override {
        for (;;) {
            const ssize_t got = read(descriptor_, into, most);
            // Returns what there is without filling the buffer, so a new row is not held back
            // until more arrive.
            if (got > 0) {
                offset_ += static_cast<uint64_t>(got);
                return static_cast<size_t>(got);
            }
            if (got < 0 && errno != EINTR) throw DataError("cannot read " + path_ + ": " + std::strerror(errno));
            // Zero is never returned, so the caller sees no end of input; waiting stops only with
            // new bytes or an exception.
            if (got == 0) {
                CheckStillTheFile();
                Wait();
            }
        }
    }
    FileIdentity Identity() const { return {true, static_cast<uint64_t>(device_), static_cast<uint64_t>(inode_), ""}; }
    void Restart(uint64_t offset) override {
        if (lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0)
            throw DataError("cannot read " + path_ + ": " + std::strerror(errno));
        // Must follow the file position, as the truncation check compares the file's size with it.
        offset_ = offset;
    }

private:
    void CheckStillTheFile() const {
        struct stat status;
        // Only a regular file has a size that can be compared. With 500 bytes read and the file
        // now 300 long, the data already used is no longer there, so the run stops.
        if (fstat(descriptor_, &status) == 0 && regular_ && static_cast<uint64_t>(status.st_size) < offset_)
            throw DataError(path_ + ": the file was truncated (to " + std::to_string(status.st_size) + " bytes, " +
                            std::to_string(offset_) +
                            " had been read); a followed file may only grow: start "
                            "again once it is rewritten");
        struct stat named;
        // Looks the path up afresh: a missing name, or another device or inode, means that
        // appended rows would go to a file this descriptor does not read.
        if (stat(path_.c_str(), &named) != 0 || named.st_dev != device_ || named.st_ino != inode_)
            throw DataError(path_ +
                            ": the file was replaced or removed while it was followed; a followed file "
                            "may only grow: start again on the new one");
    }
    void Wait() const {
        if (notify_ < 0) {
            // With no descriptors to watch, poll is simply a sleep.
            poll(nullptr, 0, kPollMilliseconds);
            return;
        }
        struct pollfd ready = {notify_, POLLIN, 0};
        // With a timeout all the same: a rename over the path is seen by stat only.
        if (poll(&ready, 1, 1000) > 0) {
            char events[4096];
            // Empties the queue, or the next poll would return at once for old events. What they
            // say is ignored, since the next read and check find out. The descriptor does not
            // block, so read fails once the queue is empty and the loop ends.
            while (read(notify_, events, sizeof events) > 0) {
            }
        }
    }

    static constexpr int kPollMilliseconds = 100;
    std::string path_;
    int descriptor_ = -1, notify_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool regular_ = false;
    uint64_t offset_ = 0;
};

}  // namespace

int RunStream(const Settings &settings) {
    auto note = [](const std::string &text) { Say(text); };
    const pricefile::RunOptions options = RunOptionsOf(settings, false);
    if (settings.follow) {
        FollowedFile file(settings.input);
        // Built before StreamInput, whose constructor waits for the first bytes: an output that
        // names the input is refused without that wait.
        RowTarget target(settings.output, file.Identity());
        StreamInput input(file, settings.input, "--follow");
        pricefile::StreamRun(input, settings.input, options, note, [&](const std::string &row) { target.Write(row); });
        target.Close();
        return 0;
    }
    const bool standardInput = settings.input.empty() || settings.input == "-";
    int descriptor = 0;
    if (!standardInput) {
        descriptor = open(settings.input.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) throw DataError("cannot open " + settings.input + ": " + std::strerror(errno));
    }
    const std::string name = pricefile::InputName(standardInput ? "-" : settings.input);
    // Taken from the descriptor rather than the name, so standard input redirected from a file is
    // also recognised when -o names that file.
    RowTarget target(settings.output, IdentityOfDescriptor(descriptor));
    DescriptorSource bytes(descriptor, name);
    StreamInput input(bytes, name, "--stream");
    pricefile::StreamRun(input, name, options, note, [&](const std::string &row) { target.Write(row); });
    // Called explicitly because the destructor ignores a failed close, while this reports it.
    target.Close();
    // Descriptor 0 was not opened here, so it is left open.
    if (!standardInput) close(descriptor);
    return 0;
}

}  // namespace tool
