#include "OutputRoom.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

namespace tool {
namespace {

constexpr uint64_t kStep = 32 << 20;  // claimed at a time, so that stopping waits for one step at most
constexpr uint64_t kBlock = 1 << 20;  // a multiple of any file system's block

}  // namespace

struct OutputRoom::State {
    int descriptor = -1;
    uint64_t from = 0, to = 0;  // the room claimed beyond the end the file had
    std::atomic<bool> stop{false};
    std::thread claimer;
};

OutputRoom::OutputRoom(int descriptor, uint64_t size) {
    struct stat status;
    if (size == 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return;
    // Only in memory: there a claim costs what writing would, and room past
    // the end is given back by punching it out (ext4 keeps it until truncated).
    struct statfs system;
    if (fstatfs(descriptor, &system) != 0 || system.f_type != TMPFS_MAGIC) return;
    const int flags = fcntl(descriptor, F_GETFL);
    const off_t here = lseek(descriptor, 0, SEEK_CUR);
    if (flags < 0 || ((flags & O_APPEND) == 0 && here != status.st_size)) return;
    auto state = std::make_unique<State>();
    state->descriptor = descriptor;
    state->from = static_cast<uint64_t>(status.st_size);
    state->to = state->from + size;
    State &claim = *state;
    try {
        state->claimer = std::thread([&claim] {
            for (uint64_t at = claim.from; at < claim.to && !claim.stop; at += kStep) {
                const uint64_t length = std::min(kStep, claim.to - at);
                int result;
                do {
                    result = fallocate(claim.descriptor, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at),
                                       static_cast<off_t>(length));
                } while (result != 0 && errno == EINTR);
                if (result != 0) break;  // no room, or no claims on this file system: written as it comes
            }
        });
    } catch (const std::system_error &) {
        return;  // no thread: written as it comes
    }
    state_ = std::move(state);
}

void OutputRoom::Stop() {
    if (!state_ || !state_->claimer.joinable()) return;
    state_->stop = true;
    state_->claimer.join();
}

OutputRoom::~OutputRoom() {
    if (!state_) return;
    Stop();
    struct stat status;
    if (fstat(state_->descriptor, &status) != 0) return;
    const uint64_t end = std::max(static_cast<uint64_t>(status.st_size), state_->from);
    // To a whole block past the room, or the block it ends in would be kept.
    const uint64_t to = (state_->to + kBlock - 1) / kBlock * kBlock;
    if (end < state_->to)
        fallocate(state_->descriptor, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(end),
                  static_cast<off_t>(to - end));
}

}  // namespace tool
