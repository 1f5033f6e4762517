// The little of std::thread, std::mutex and std::condition_variable that
// OrderedWork.h uses, over Windows's own, for a MinGW whose C++ library has no
// threads (the win32 thread model): nothing beyond kernel32 and msvcrt, which
// every program already imports, so no threading DLL to ship or link in.
#ifndef TAVREL_PRICEFILE_WINDOWS_THREADS_H
#define TAVREL_PRICEFILE_WINDOWS_THREADS_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <process.h>
#include <windows.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>  // std::unique_lock, std::lock_guard: there even without threads
#include <system_error>
#include <utility>

namespace pricefile {
namespace sync {

class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex &) = delete;
    Mutex &operator=(const Mutex &) = delete;
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    friend class ConditionVariable;
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class ConditionVariable {
public:
    ConditionVariable() = default;
    ConditionVariable(const ConditionVariable &) = delete;
    ConditionVariable &operator=(const ConditionVariable &) = delete;
    template <class Ready>
    void wait(std::unique_lock<Mutex> &held, Ready ready) {
        while (!ready()) SleepConditionVariableSRW(&variable_, &held.mutex()->lock_, INFINITE, 0);
    }
    void notify_one() { WakeConditionVariable(&variable_); }
    void notify_all() { WakeAllConditionVariable(&variable_); }

private:
    CONDITION_VARIABLE variable_ = CONDITION_VARIABLE_INIT;
};

// Started through the C library (_beginthreadex), so that its per-thread
// state is set up and freed; as std::thread, to be joined before it goes.
class Thread {
public:
    Thread() = default;
    template <class Function>
    explicit Thread(Function function) {
        std::unique_ptr<Function> start(new Function(std::move(function)));
        const uintptr_t handle = _beginthreadex(nullptr, 0, &Run<Function>, start.get(), 0, nullptr);
        if (handle == 0) throw std::system_error(errno, std::generic_category(), "cannot start a thread");
        start.release();
        handle_ = reinterpret_cast<HANDLE>(handle);
    }
    Thread(Thread &&other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Thread &operator=(Thread &&other) noexcept {
        if (handle_ != nullptr) std::terminate();
        handle_ = other.handle_;
        other.handle_ = nullptr;
        return *this;
    }
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;
    ~Thread() {
        if (handle_ != nullptr) std::terminate();
    }
    void join() {
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
        handle_ = nullptr;
    }
    // The processors of the process's group, which its threads run on.
    static unsigned hardware_concurrency() {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        return system.dwNumberOfProcessors;
    }

private:
    template <class Function>
    static unsigned __stdcall Run(void *start) {
        Call(std::unique_ptr<Function>(static_cast<Function *>(start)));
        return 0;
    }
    template <class Function>
    static void Call(std::unique_ptr<Function> function) noexcept {  // what escapes ends the program
        (*function)();
    }
    HANDLE handle_ = nullptr;
};

}  // namespace sync
}  // namespace pricefile

#endif
