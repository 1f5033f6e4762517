// Work in pieces on several threads, handed in and taken back in one order:
// the calling thread makes each piece and takes each result, the workers do
// the work between. At most two pieces a worker are in flight, so memory is
// bounded by what one piece holds. Without threads (the WebAssembly build),
// or with one, everything runs on the calling thread in turn.
#ifndef TAVREL_PRICEFILE_ORDERED_WORK_H
#define TAVREL_PRICEFILE_ORDERED_WORK_H

#include <exception>
#include <vector>

#include <cstddef>  // defines _GLIBCXX_HAS_GTHREADS where the library has it
#if defined(__EMSCRIPTEN__)
#define TAVREL_HAS_THREADS 0
#define TAVREL_STD_THREADS 0
#elif !defined(__GLIBCXX__) || defined(_GLIBCXX_HAS_GTHREADS)
#define TAVREL_HAS_THREADS 1
#define TAVREL_STD_THREADS 1
#elif defined(_WIN32)  // a MinGW of the win32 thread model: Windows's own
#define TAVREL_HAS_THREADS 1
#define TAVREL_STD_THREADS 0
#else
#define TAVREL_HAS_THREADS 0
#define TAVREL_STD_THREADS 0
#endif

#if TAVREL_HAS_THREADS
#include <deque>
#include <mutex>
#include <system_error>
#if TAVREL_STD_THREADS
#include <condition_variable>
#include <thread>
#else
#include "WindowsThreads.h"
#endif
#endif

namespace pricefile {

#if TAVREL_STD_THREADS
namespace sync {
using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;
using Thread = std::thread;
}  // namespace sync
#endif

// Whether this build can run work on other threads.
constexpr bool kHasThreads = TAVREL_HAS_THREADS;

// `make(piece)` fills the next piece, false when there are no more; `work(piece)`
// runs on a worker; `take(piece)` gets them in the order made. An exception
// from `work` is thrown from here when its piece's turn to be taken comes, as
// if it had all run on one thread; `make` and `take` are never called again after one.
template <class Piece, class Make, class Work, class Take>
void RunInOrder(unsigned threads, Make make, Work work, Take take) {
#if TAVREL_HAS_THREADS
    if (threads > 1) {
        struct Slot {
            Piece piece;
            bool done = false;
            std::exception_ptr failure;
        };
        std::vector<Slot> slots(2 * static_cast<size_t>(threads));
        sync::Mutex lock;
        sync::ConditionVariable workToDo, workDone;
        std::deque<size_t> queue;
        bool stop = false;
        auto worker = [&] {
            for (;;) {
                size_t index;
                {
                    std::unique_lock<sync::Mutex> held(lock);
                    workToDo.wait(held, [&] { return stop || !queue.empty(); });
                    if (stop) return;
                    index = queue.front();
                    queue.pop_front();
                }
                Slot &slot = slots[index];
                try {
                    work(slot.piece);
                } catch (...) {
                    slot.failure = std::current_exception();
                }
                {
                    std::lock_guard<sync::Mutex> held(lock);
                    slot.done = true;
                }
                workDone.notify_one();
            }
        };
        std::vector<sync::Thread> workers;
        struct Joined {  // also when `make` or `take` throws
            std::vector<sync::Thread> &workers;
            sync::Mutex &lock;
            sync::ConditionVariable &workToDo;
            bool &stop;
            ~Joined() {
                {
                    std::lock_guard<sync::Mutex> held(lock);
                    stop = true;
                }
                workToDo.notify_all();
                for (sync::Thread &thread : workers) thread.join();
            }
        } joined{workers, lock, workToDo, stop};
        for (unsigned i = 0; i < threads; ++i) {
            try {
                workers.emplace_back(worker);
            } catch (const std::system_error &) {
                break;  // as many as the system gives (with too little address space, none)
            }
        }
        size_t made = 0, taken = 0;
        if (!workers.empty()) {
            bool more = true;
            for (;;) {
                while (more && made - taken < slots.size()) {
                    Slot &slot = slots[made % slots.size()];  // no worker holds it: taken already
                    if (!(more = make(slot.piece))) break;
                    {
                        std::lock_guard<sync::Mutex> held(lock);
                        slot.done = false;
                        slot.failure = nullptr;
                        queue.push_back(made % slots.size());
                    }
                    workToDo.notify_one();
                    ++made;
                }
                if (taken == made) return;
                Slot &slot = slots[taken % slots.size()];
                {
                    std::unique_lock<sync::Mutex> held(lock);
                    workDone.wait(held, [&] { return slot.done; });
                }
                if (slot.failure) std::rethrow_exception(slot.failure);
                take(slot.piece);
                ++taken;
            }
        }
    }
#endif
    (void)threads;
    Piece piece;
    while (make(piece)) {
        work(piece);
        take(piece);
    }
}

// Lets workers do one step of their pieces in the order the pieces were
// made (putting them out), so that the calling thread is free to make more.
// The workers take pieces in that order, so the one whose turn it is is
// always held by one of them.
class Turns {
public:
    // Runs `step` once the pieces before `index` have had theirs.
    template <class Step>
    void InTurn(size_t index, Step step) {
#if TAVREL_HAS_THREADS
        std::unique_lock<sync::Mutex> held(lock_);
        turn_[index % kWaits].wait(held, [&] { return next_ == index; });
        held.unlock();
        struct Next {  // also when the step throws
            Turns &turns;
            ~Next() {
                size_t next;
                {
                    std::lock_guard<sync::Mutex> held(turns.lock_);
                    next = ++turns.next_;
                }
                turns.turn_[next % kWaits].notify_all();
            }
        } next{*this};
        step();
#else
        (void)index;
        step();
#endif
    }

private:
#if TAVREL_HAS_THREADS
    // Each piece waits apart from most others, so that a turn wakes the
    // worker whose turn it is, not every waiting one.
    static constexpr size_t kWaits = 64;
    sync::Mutex lock_;
    sync::ConditionVariable turn_[kWaits];
    size_t next_ = 0;
#endif
};

// A lock for what the calling thread and a worker both use (nothing to lock
// without threads).
class Exclusive {
public:
    class Held {
    public:
        explicit Held(Exclusive &exclusive) : exclusive_(exclusive) { exclusive_.lock(); }
        ~Held() { exclusive_.unlock(); }
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        Exclusive &exclusive_;
    };
#if TAVREL_HAS_THREADS
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    sync::Mutex mutex_;
#else
    void lock() {}
    void unlock() {}
#endif
};

// `first` on another thread while `second` runs on this one; false, having
// run neither, when no thread can be had (then the caller runs both).
template <class First, class Second>
bool RunBeside(First first, Second second) {
#if TAVREL_HAS_THREADS
    sync::Thread other;
    try {
        other = sync::Thread(first);
    } catch (const std::system_error &) {
        return false;
    }
    struct Joined {  // also when `second` throws
        sync::Thread &thread;
        ~Joined() { thread.join(); }
    } joined{other};
    second();
    return true;
#else
    (void)first;
    (void)second;
    return false;
#endif
}

// The threads to use when none are asked for: one a core.
inline unsigned DefaultThreads() {
#if !TAVREL_HAS_THREADS
    return 1;
#else
    const unsigned cores = sync::Thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
#endif
}

}  // namespace pricefile

#endif
