// Counts heap allocations made while the routines run: there must be none.
// malloc and friends are interposed for the whole process, so this test is
// a program of its own (and is left out of sanitizer builds, which
// interpose them too).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "TavrelFilter.h"
#include "TestSeries.h"

extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void *__libc_memalign(size_t, size_t);

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
void Count() {
    if (counting) ++allocations;
}
}  // namespace

extern "C" void *malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *pointer, size_t size) {
    Count();
    return __libc_realloc(pointer, size);
}
extern "C" void *aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

namespace {

long AllocationsDuring(void (*body)(std::vector<float> &, std::vector<float> &), std::vector<float> &input,
                       std::vector<float> &result) {
    allocations = 0;
    counting = true;
    body(input, result);
    counting = false;
    return allocations;
}

TEST(NoAllocation, TheCounterSeesAnAllocation) {
    std::vector<float> input, result;
    EXPECT_EQ(AllocationsDuring(
                  [](std::vector<float> &, std::vector<float> &) {
                      void *volatile block = std::malloc(16);  // volatile: not elided
                      std::free(block);
                  },
                  input, result),
              1);
}

TEST(NoAllocation, NeitherRoutineAllocates) {
    std::vector<float> input = testing_series::WithOutsiders(100000, 3, true);
    std::vector<float> result(input.size());
    const long made = AllocationsDuring(
        [](std::vector<float> &in, std::vector<float> &out) {
            const auto n = static_cast<int32_t>(in.size());
            TavrelFilter(in.data(), 10, n, out.data());
            TavrelOscillator(in.data(), 10, 48, n, out.data());
            TavrelFilter(in.data(), 10, n, in.data());  // one array as both series
            TavrelOscillator(in.data(), 0, -4, n, in.data());
        },
        input, result);
    EXPECT_EQ(made, 0);
}

}  // namespace
