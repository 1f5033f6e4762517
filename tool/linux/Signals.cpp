/*
 * Removes staged files when a signal ends the process. Paths wait in a fixed table that
 * RegisterStaged fills, ReleaseStaged frees and the handler reads. SignalsHeld blocks the handled
 * signals, so that creating a file and registering it cannot be split by one.
 */
#include "Signals.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace tool {
namespace {

// Signals that end the process by default but never stop, continue or pass unnoticed.
bool EndsTheProcess(int signal) {
    switch (signal) {
        case SIGKILL:
        case SIGSTOP:
        case SIGCHLD:
        case SIGCONT:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
        case SIGURG:
        case SIGWINCH: return false;
        default: return true;
    }
}

// A fault in the program itself: a handler already there (a sanitizer's) is kept.
bool IsFault(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL || signal == SIGTRAP ||
           signal == SIGSYS || signal == SIGABRT;
}

// Fixed storage, no allocation: the handler reads it.
constexpr int kSlots = 8;
char stagedPaths[kSlots][PATH_MAX];
volatile sig_atomic_t slotInUse[kSlots];

// Holds just the signals whose handler was installed; SignalsHeld blocks these.
sigset_t handledSignals;

// Calls only functions allowed in a signal handler. Raising the signal again under its default
// action lets the parent see which signal ended the process.
extern "C" void RemoveStagedAndReraise(int signal) {
    for (int i = 0; i < kSlots; ++i)
        if (slotInUse[i]) unlink(stagedPaths[i]);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    raise(signal);  // delivered, by default, when the handler returns
}

}  // namespace

void RemoveStagedFilesOnSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveStagedAndReraise;
    sigemptyset(&action.sa_mask);
    sigemptyset(&handledSignals);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!EndsTheProcess(signal)) continue;
        struct sigaction previous;
        // An ignored signal stays ignored, so a run under nohup survives SIGHUP.
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        if (IsFault(signal) && previous.sa_handler != SIG_DFL) continue;
        if (sigaction(signal, &action, nullptr) == 0) sigaddset(&handledSignals, signal);
    }
}

int RegisterStaged(const std::string &path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slotInUse[i]) continue;
        // The path goes in before the flag is set, so the handler never reads half a path.
        std::memcpy(stagedPaths[i], path.c_str(), path.size() + 1);
        slotInUse[i] = 1;
        return i;
    }
    return -1;
}

void ReleaseStaged(int slot) {
    // Accepts the -1 of a failed registration.
    if (slot >= 0) slotInUse[slot] = 0;
}

struct SignalsHeld::Saved {
    sigset_t mask;
};

SignalsHeld::SignalsHeld() : saved_(std::make_unique<Saved>()) {
    sigprocmask(SIG_BLOCK, &handledSignals, &saved_->mask);
}

// Restores the earlier mask instead of unblocking, so signals blocked before stay blocked.
SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_->mask, nullptr); }

}  // namespace tool
