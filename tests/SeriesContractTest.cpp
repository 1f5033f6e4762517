/*
 * Checks what callers may rely on besides the numbers themselves: which entries are written, that
 * results repeat and depend on no later input, and that overlapping buffers and concurrent calls
 * work. The tests run over both routines through the common Routine shape. Some compare the
 * library with its own earlier output, while the overlap tests run the model on an identical copy
 * of the buffer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "Routines.h"
#include "TestSeries.h"

using namespace testing_series;

namespace {

// Marks entries not yet written. The walks start near 100, so a computed result is not expected to
// land on this value.
const float kFill = -12345.5f;

TEST(SeriesContract, ShortAndNegativeCountsTouchNothingAndAcceptNull) {
    const std::vector<float> input = RandomWalk(8, 1);
    for (const Routine &routine : DefaultRoutines())
        for (int32_t count : {0, 1, 3, 4, -1, -5, INT_MIN}) {
            // With no output due, neither pointer may be dereferenced. Four is the largest such
            // count, since the first median needs five entries.
            routine.library(nullptr, count, nullptr);
            std::vector<float> result(8, kFill);
            routine.library(input.data(), count, result.data());
            EXPECT_EQ(result, std::vector<float>(8, kFill)) << routine.name << " count " << count;
        }
}

// Guard bands around both series: only result[4 .. n-1] may change.
TEST(SeriesContract, WritesOnlyFromIndexFourToTheEnd) {
    const size_t guard = 16;
    for (const Routine &routine : DefaultRoutines())
        for (size_t n : {5u, 6u, 9u, 500u}) {
            // The band around the input has a value of its own, and the comparison with
            // inputBefore covers the band as well as the walk.
            std::vector<float> input(n + 2 * guard, 7.25f);
            const std::vector<float> walk = RandomWalk(n, 3);
            std::copy(walk.begin(), walk.end(), input.begin() + guard);
            const std::vector<float> inputBefore = input;
            std::vector<float> result(n + 2 * guard, kFill);
            routine.library(input.data() + guard, static_cast<int32_t>(n), result.data() + guard);

            EXPECT_EQ(FirstDifference(input, inputBefore), -1) << routine.name << ": input written";
            for (size_t i = 0; i < result.size(); ++i) {
                // For n = 5 and a guard of 16, index 20 is the single entry that may change.
                const bool written = i >= guard + 4 && i < guard + n;
                EXPECT_EQ(result[i] != kFill, written) << routine.name << " n " << n << " index " << i;
            }
        }
}

TEST(SeriesContract, RepeatsAndAgreesWithItsOwnPrefixes) {
    const std::vector<float> input = RandomWalk(300, 4);
    for (const Routine &routine : DefaultRoutines()) {
        const std::vector<float> whole = RunSeries(routine.library, input);
        EXPECT_EQ(FirstDifference(RunSeries(routine.library, input), whole), -1) << routine.name;
        // A prefix must give the same leading entries as the whole series, so no result may depend
        // on later input or on the total length. Length 5 yields one computed entry, and 299 drops
        // just the last input.
        for (size_t n : {5u, 6u, 7u, 64u, 299u}) {
            const std::vector<float> prefix(input.begin(), input.begin() + static_cast<long>(n));
            const std::vector<float> part = RunSeries(routine.library, prefix);
            EXPECT_EQ(FirstDifference(part, std::vector<float>(whole.begin(), whole.begin() + static_cast<long>(n))),
                      -1)
                << routine.name << " prefix " << n;
        }
    }
}

// One buffer holds both series at every relative offset, the same array
// included; the library must match the step-by-step model exactly.
TEST(SeriesContract, OverlappingSeriesBehaveStepByStep) {
    // Must exceed the largest offset: with n = 200 and offset 9 the result ends at index 220 of a
    // buffer of 224.
    const long margin = 12;
    const std::vector<float> walk = RandomWalk(200 + 2 * margin, 5);
    for (const Routine &routine : DefaultRoutines())
        for (long offset = -9; offset <= 9; ++offset)
            for (int32_t n : {5, 6, 12, 200}) {
                // A call may overwrite its own input, so library and model each need a fresh copy.
                // Comparing whole buffers also catches writes outside the result.
                std::vector<float> ours = walk, theirs = walk;
                routine.library(ours.data() + margin, n, ours.data() + margin + offset);
                routine.model(theirs.data() + margin, n, theirs.data() + margin + offset);
                EXPECT_EQ(FirstDifference(ours, theirs), -1) << routine.name << " offset " << offset << " n " << n;
            }
}

// Series that lie side by side, or overlap by a single entry, in one buffer.
TEST(SeriesContract, SeriesAtTheEdgeOfOverlappingMatchTheModel) {
    const long n = 100;
    const std::vector<float> walk = RandomWalk(static_cast<size_t>(3 * n), 6);
    // Input fills entries 100 to 199. At offset n - 5 the first written entry is 199, the last
    // input, which the final window then reads back changed; at n - 4 writing starts at 200, just
    // past the input. At -n + 1 the last write lands on the first input.
    for (const Routine &routine : DefaultRoutines())
        for (long offset : {-n - 1, -n, -n + 1, -n + 4, -n + 5, n - 5, n - 4, n - 3, n}) {
            std::vector<float> ours = walk, theirs = walk;
            routine.library(ours.data() + n, static_cast<int32_t>(n), ours.data() + n + offset);
            routine.model(theirs.data() + n, static_cast<int32_t>(n), theirs.data() + n + offset);
            EXPECT_EQ(FirstDifference(ours, theirs), -1) << routine.name << " offset " << offset;
        }
}

TEST(SeriesContract, ConcurrentCallsGetTheBitsOfASingleThread) {
    // hardware_concurrency may return 0, so at least four threads run.
    const unsigned threads = std::max(4u, std::thread::hardware_concurrency());
    std::vector<std::vector<float>> inputs;
    for (unsigned t = 0; t < threads; ++t) inputs.push_back(RandomWalk(20000, 100 + t));
    for (const Routine &routine : DefaultRoutines()) {
        std::vector<std::vector<float>> expected;
        // Computed before any thread starts, as the single-threaded reference.
        for (const auto &input : inputs) expected.push_back(RunSeries(routine.library, input));
        // Each thread writes its own element only, so no lock is needed, and the checks wait until
        // all threads have been joined.
        std::vector<long> firstDifference(threads, -1);
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                // Up to 20 rounds raise the chance that calls overlap in time; a thread stops at
                // its first difference so that later rounds can't overwrite the index.
                for (int round = 0; round < 20 && firstDifference[t] < 0; ++round)
                    firstDifference[t] = FirstDifference(RunSeries(routine.library, inputs[t]), expected[t]);
            });
        for (auto &thread : pool) thread.join();
        for (unsigned t = 0; t < threads; ++t) EXPECT_EQ(firstDifference[t], -1) << routine.name << " thread " << t;
    }
}

}  // namespace
