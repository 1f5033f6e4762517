// Ctrl+C, Ctrl+Break, closing the console, logging off and shutting down all
// end a console program; the control handler, which Windows runs on a thread
// of its own, first removes the staged files. Holding "signals" takes the
// lock that handler takes, so it waits for a commit to finish, and once it
// has the lock nothing more is created or committed.
#include "Signals.h"

#include <windows.h>

#include "Console.h"
#include "WideText.h"

namespace tool {
namespace {

constexpr int kSlots = 8;
constexpr size_t kLongestPath = 4096;
wchar_t stagedPaths[kSlots][kLongestPath];
bool slotInUse[kSlots];  // changed and read only with the lock held

struct Lock {
    CRITICAL_SECTION section;
    Lock() { InitializeCriticalSection(&section); }
};

CRITICAL_SECTION &Held() {
    static Lock lock;
    return lock.section;
}

BOOL WINAPI RemoveStagedAndEnd(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: break;
        default: return FALSE;
    }
    EnterCriticalSection(&Held());  // kept: the process ends now
    for (int i = 0; i < kSlots; ++i)
        if (slotInUse[i]) DeleteFileW(stagedPaths[i]);  // staged files are opened to allow it
    RestoreConsole();
    return FALSE;  // on to the default handler, which ends the process
}

}  // namespace

void RemoveStagedFilesOnSignals() {
    Held();
    SetConsoleCtrlHandler(RemoveStagedAndEnd, TRUE);
}

int RegisterStaged(const std::string &path) {
    const std::wstring wide = Wide(path);
    if (wide.size() >= kLongestPath) return -1;
    const SignalsHeld held;
    for (int i = 0; i < kSlots; ++i) {
        if (slotInUse[i]) continue;
        wide.copy(stagedPaths[i], wide.size());
        stagedPaths[i][wide.size()] = L'\0';
        slotInUse[i] = true;
        return i;
    }
    return -1;
}

void ReleaseStaged(int slot) {
    if (slot < 0) return;
    const SignalsHeld held;
    slotInUse[slot] = false;
}

struct SignalsHeld::Saved {};

SignalsHeld::SignalsHeld() { EnterCriticalSection(&Held()); }

SignalsHeld::~SignalsHeld() { LeaveCriticalSection(&Held()); }

}  // namespace tool
