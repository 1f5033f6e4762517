// The batch entry against one series at a time, for every lane set this
// processor runs: the golden cases, many at once in every lane; ragged
// lengths with a period of its own in each lane; a NaN, signed zeros and an
// infinity in one lane only; series whose results overlap; and panels
// whose series are columns a row stride apart.
// A plain program, so that the Windows builds run it under Wine as well:
//   tavrel_lanes_test CASES_FILE
// prints what it compared and each failure, and exits non-zero on one.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Filters.h"
#include "GoldenCases.h"
#include "GoldenFile.h"
#include "Lanes.h"

namespace {

using tavrel::LaneSeries;
using tavrel::LaneSet;

int failures = 0;
std::map<std::string, int> failuresOfKind;  // by what comes before the first ':'

void Check(bool ok, const std::string &what) {
    if (ok) return;
    ++failures;
    if (++failuresOfKind[what.substr(0, what.find(':'))] <= 3) std::printf("FAILED: %s\n", what.c_str());
}

bool SameBits(const std::vector<float> &a, const std::vector<float> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

struct Job {
    std::string name;
    bool oscillator;
    int32_t period, highPassPeriod;
    std::vector<float> input;
};

constexpr size_t kGuard = 8;

// The result of one series alone, between guards of kUntouched.
std::vector<float> Alone(const Job &job) {
    std::vector<float> result(job.input.size() + kGuard, golden::kUntouched);
    const auto n = static_cast<int32_t>(job.input.size());
    if (job.oscillator)
        tavrel::MedianHighPassOscillator(job.input.data(), job.period, job.highPassPeriod, n, result.data());
    else
        tavrel::SmoothedMedianFilter(job.input.data(), job.period, n, result.data());
    return result;
}

// The results of all jobs of one routine in one batch, in the given order.
std::vector<std::vector<float>> Batch(const std::vector<Job> &jobs, LaneSet set) {
    std::vector<std::vector<float>> results(jobs.size());
    std::vector<LaneSeries> series;
    for (size_t j = 0; j < jobs.size(); ++j) {
        results[j].assign(jobs[j].input.size() + kGuard, golden::kUntouched);
        series.push_back({jobs[j].input.data(), results[j].data(), static_cast<int32_t>(jobs[j].input.size()),
                          jobs[j].period, jobs[j].highPassPeriod});
    }
    const auto count = static_cast<int32_t>(series.size());
    if (!jobs.empty() && jobs[0].oscillator)
        tavrel::MedianHighPassOscillatorLanes(series.data(), count, set);
    else
        tavrel::SmoothedMedianFilterLanes(series.data(), count, set);
    return results;
}

void CompareWithAlone(const std::vector<Job> &jobs, LaneSet set, const std::string &what) {
    const std::vector<std::vector<float>> results = Batch(jobs, set);
    for (size_t j = 0; j < jobs.size(); ++j) Check(SameBits(results[j], Alone(jobs[j])), what + ": " + jobs[j].name);
}

// Every golden case of a routine in one batch, rotated so that each case
// meets other neighbours and other lanes; digests as the file has them.
int GoldenCases(const std::vector<golden::Case> &cases, LaneSet set, const std::string &setName) {
    int compared = 0;
    for (const golden::Routine routine : {golden::Routine::Filter, golden::Routine::Oscillator}) {
        std::vector<Job> jobs;
        std::vector<uint64_t> digests;
        for (const golden::Case &c : cases)
            if (c.routine == routine) {
                jobs.push_back({c.name, routine == golden::Routine::Oscillator, c.period, c.highPassPeriod, c.input});
                digests.push_back(c.digest);
            }
        for (size_t rotation = 0; rotation < 4 && rotation < jobs.size(); ++rotation) {
            std::rotate(jobs.begin(), jobs.begin() + 1, jobs.end());
            std::rotate(digests.begin(), digests.begin() + 1, digests.end());
            const std::vector<std::vector<float>> results = Batch(jobs, set);
            for (size_t j = 0; j < jobs.size(); ++j) {
                const size_t n = jobs[j].input.size();
                const std::vector<float> &r = results[j];
                bool untouched = true;
                for (size_t i = 0; i < r.size(); ++i)
                    if ((i < std::min<size_t>(TAVREL_FIRST_WRITTEN, n) || i >= n) &&
                        std::memcmp(&r[i], &golden::kUntouched, sizeof(float)) != 0)
                        untouched = false;
                Check(untouched, setName + " golden: wrote outside result[4 .. n-1]: " + jobs[j].name);
                const std::vector<float> written(
                    r.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(TAVREL_FIRST_WRITTEN, n)),
                    r.begin() + static_cast<std::ptrdiff_t>(n));
                Check(golden::Digest(written) == digests[j], setName + " golden: digest differs: " + jobs[j].name);
                ++compared;
            }
        }
    }
    return compared;
}

std::vector<float> Walk(size_t n, uint32_t seed) { return golden::Series("walk", n, seed); }

// Lengths from nothing to a few blocks past each other, each lane with
// periods of its own.
std::vector<Job> Ragged(bool oscillator) {
    const size_t kLengths[] = {0,  3,  4,  5,  6,  7,  8,  9,   10,  11,   12,  13,
                               16, 17, 31, 64, 65, 66, 67, 300, 301, 1000, 1003};
    std::vector<Job> jobs;
    int32_t k = 0;
    for (size_t n : kLengths)
        for (int copy = 0; copy < 3; ++copy, ++k)
            jobs.push_back({"n=" + std::to_string(n) + " #" + std::to_string(copy), oscillator, 2 + k % 37,
                            3 + (k * 7) % 61, Walk(n, static_cast<uint32_t>(100 + k))});
    return jobs;
}

// Four series of one length; one lane alone holds NaNs (from the first
// window on, where the network would lose them), zeros of both signs from
// the start (which only a period of 2 carries into the result: its
// retention is negative), or infinities, at places that fall in different
// steps of a block.
std::vector<Job> OneLaneOdd(bool oscillator) {
    std::vector<Job> jobs;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (int kind = 0; kind < 3; ++kind)
        for (int odd = 0; odd < 4; ++odd)
            for (int at = 0; at < 8; ++at) {
                std::vector<Job> group;
                for (int lane = 0; lane < 4; ++lane)
                    group.push_back({"odd lane " + std::to_string(odd) + " kind " + std::to_string(kind) + " at " +
                                         std::to_string(at) + " lane " + std::to_string(lane),
                                     oscillator, 10 + lane, 48 - lane, Walk(120, static_cast<uint32_t>(7 + lane))});
                Job &job = group[static_cast<size_t>(odd)];
                std::vector<float> &x = job.input;
                if (kind == 0) {
                    x[static_cast<size_t>(at)] = nan;
                } else if (kind == 1) {
                    job.period = 2;
                    job.highPassPeriod = 2;
                    for (int i = 0; i < 40; ++i) x[static_cast<size_t>(i)] = (i * 3 + at) % 5 < 2 ? 0.0f : -0.0f;
                } else {
                    x[static_cast<size_t>(40 + at)] = (at % 2 ? -inf : inf);
                    x[static_cast<size_t>(60 + at)] = (at % 2 ? inf : -inf);
                }
                jobs.insert(jobs.end(), group.begin(), group.end());
            }
    return jobs;
}

// One array both input and result of a series, and a result that is the
// next series' input: the batch must give what calls one after another give.
void Overlapping(bool oscillator, LaneSet set, const std::string &setName) {
    const size_t n = 200;
    std::vector<float> expected = Walk(4 * n + 8, 5);
    std::vector<float> actual = expected;
    const auto count = static_cast<int32_t>(n);
    // Series j reads [j*n, j*n + n) and writes [j*n + n/2, ...): each writes
    // into its own input and the next one's.
    std::vector<LaneSeries> series;
    for (size_t j = 0; j < 6; ++j) {
        const size_t start = j * n / 2;
        series.push_back(
            {actual.data() + start, actual.data() + start + n / 2, count, 10 + static_cast<int32_t>(j), 48});
    }
    for (const LaneSeries &s : series) {
        float *const input = expected.data() + (s.input - actual.data());
        float *const result = expected.data() + (s.result - actual.data());
        if (oscillator)
            tavrel::MedianHighPassOscillator(input, s.smoothingPeriod, s.highPassPeriod, s.sampleCount, result);
        else
            tavrel::SmoothedMedianFilter(input, s.smoothingPeriod, s.sampleCount, result);
    }
    if (oscillator)
        tavrel::MedianHighPassOscillatorLanes(series.data(), static_cast<int32_t>(series.size()), set);
    else
        tavrel::SmoothedMedianFilterLanes(series.data(), static_cast<int32_t>(series.size()), set);
    Check(SameBits(actual, expected), setName + ": overlapping series as calls one after another");
}

// Panels whose series are columns (a row stride apart) against each column
// copied out and run alone: widths that are and are not multiples of the
// lanes, short and long columns, one column with NaN before, inside and
// after its numbers and its neighbour with zero medians of both signs (a
// period of 2 carries their signs into the result), results in place and apart, beside columns (up to the
// stride) that must be neither read nor written.
void Columns(bool oscillator, LaneSet set, const std::string &setName) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int32_t kWidths[] = {1, 3, 4, 5, 7, 8, 9, 12, 13, 17, 70, 133};
    const int32_t kRows[] = {0, 4, 5, 8, 11, 67, 300, 1031};
    const float kAroundZero[7] = {-1.0f, 0.0f, 2.0f, -0.0f, 1.0f, -2.0f, 0.0f};
    uint32_t k = 0;
    for (const int32_t width : kWidths)
        for (const int32_t rows : kRows)
            for (const bool inPlace : {false, true}) {
                ++k;
                const int64_t stride = width + 3;
                const auto at = [&](int32_t t, int32_t column) { return static_cast<size_t>(t * stride + column); };
                const int32_t odd = static_cast<int32_t>(k % static_cast<uint32_t>(width));
                const int32_t period = k % 3 == 0 ? 2 : 2 + static_cast<int32_t>(k % 37),
                              highPassPeriod = 3 + static_cast<int32_t>((k * 7) % 61);
                std::vector<float> input(at(rows, 0) + kGuard, golden::kUntouched);
                std::vector<float> expected;
                for (int32_t column = 0; column < stride; ++column) {
                    std::vector<float> x =
                        Walk(static_cast<size_t>(rows), 300 + k * 32 + static_cast<uint32_t>(column));
                    if (column == odd)
                        for (int32_t t = 0; t < rows; ++t)
                            if (t < 6 || t == rows / 2 || t >= rows - 3) x[static_cast<size_t>(t)] = nan;
                    if (column == (odd + 1) % width && width > 1)
                        for (int32_t t = 0; t < rows && t < 40; ++t)
                            x[static_cast<size_t>(t)] = kAroundZero[(t * 5 + column) % 7];
                    for (int32_t t = 0; t < rows; ++t) input[at(t, column)] = x[static_cast<size_t>(t)];
                }
                std::vector<float> result = inPlace ? input : std::vector<float>(input.size(), golden::kUntouched);
                expected = result;
                for (int32_t column = 0; column < width; ++column) {
                    Job job{"", oscillator, period, highPassPeriod, {}};
                    for (int32_t t = 0; t < rows; ++t) job.input.push_back(input[at(t, column)]);
                    std::vector<float> alone = Alone(job);
                    if (inPlace) {
                        alone = job.input;
                        if (oscillator)
                            tavrel::MedianHighPassOscillator(alone.data(), period, highPassPeriod, rows, alone.data());
                        else
                            tavrel::SmoothedMedianFilter(alone.data(), period, rows, alone.data());
                    }
                    for (int32_t t = 0; t < rows; ++t) expected[at(t, column)] = alone[static_cast<size_t>(t)];
                }
                const tavrel::LanePanel panel{
                    inPlace ? result.data() : input.data(), result.data(), stride, rows, width, period, highPassPeriod};
                if (oscillator)
                    tavrel::MedianHighPassOscillatorColumns(panel, set);
                else
                    tavrel::SmoothedMedianFilterColumns(panel, set);
                Check(SameBits(result, expected), setName + " columns: width " + std::to_string(width) + " rows " +
                                                      std::to_string(rows) + (inPlace ? " in place" : ""));
            }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::printf("usage: tavrel_lanes_test CASES_FILE\n");
        return 2;
    }
    std::vector<golden::Case> cases;
    try {
        cases = golden::ReadFile(argv[1]).cases;
    } catch (const std::exception &error) {
        std::printf("FAILED: %s\n", error.what());
        return 1;
    }
    Check(!cases.empty(), "golden cases read");
    const std::pair<LaneSet, const char *> kSets[] = {{LaneSet::Best, "best"},
                                                      {LaneSet::OneAtATime, "one at a time"},
                                                      {LaneSet::Sse2, "SSE2"},
                                                      {LaneSet::Avx2, "AVX2"},
                                                      {LaneSet::Neon, "NEON"}};
    for (const auto &[set, name] : kSets) {
        if (!tavrel::LaneSetAvailable(set)) {
            std::printf("%-13s not on this processor\n", name);
            continue;
        }
        const int compared = GoldenCases(cases, set, name);
        for (bool oscillator : {false, true}) {
            CompareWithAlone(Ragged(oscillator), set, std::string(name) + " ragged");
            CompareWithAlone(OneLaneOdd(oscillator), set, std::string(name) + " one lane odd");
            Overlapping(oscillator, set, name);
            Columns(oscillator, set, name);
        }
        std::printf("%-13s %d golden results, ragged, odd lanes, overlapping series and columns compared\n", name,
                    compared);
    }
    for (const auto &[kind, count] : failuresOfKind) std::printf("%d FAILED: %s\n", count, kind.c_str());
    std::printf(failures ? "%d FAILED\n" : "all equal\n", failures);
    return failures ? 1 : 0;
}
