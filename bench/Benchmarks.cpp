// Speed of both routines beside two yardsticks, measured in one run:
//   floor - the same recursions over medians computed beforehand: the
//           dependent chain of multiplies and adds that no implementation
//           can beat for a single series;
//   C floor - the same again as a plain C loop in a file of its own
//           (PlainFloor.c), sharing no code with the library, so that a
//           loss the library and its floor have in common shows;
//   plain - the straightforward version: strike out each window in turn,
//           then step the recursion.
// After the runs a table gives each routine's time as a ratio to both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "CallerModes.h"
#include "Floor.h"
#include "PlainFloor.h"
#include "TavrelFilter.h"
#include "Lanes.h"
#include "TavrelStream.h"
#include "RunOverMedians.h"

namespace {

using namespace floor_yardstick;

// The same random walk for every run of a size; threads share it.
const std::vector<float> &Walk(int64_t n) {
    static std::mutex guard;
    static std::map<int64_t, std::vector<float>> walks;
    const std::lock_guard<std::mutex> lock(guard);
    auto &walk = walks[n];
    if (walk.empty()) {
        std::mt19937 rng(42);
        std::normal_distribution<double> step(0.0, 1.0);
        double price = 1000.0;
        for (int64_t i = 0; i < n; ++i) walk.push_back(static_cast<float>(price += step(rng)));
    }
    return walk;
}

template <class Body>
void Measure(benchmark::State &state, Body body) {
    const std::vector<float> &input = Walk(state.range(0));
    std::vector<float> result(input.size());
    for (auto _ : state) {
        body(input, result);
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Filter(benchmark::State &state) {
    Measure(state, [](const std::vector<float> &in, std::vector<float> &out) {
        TavrelFilter(in.data(), kPeriod, static_cast<int32_t>(in.size()), out.data());
    });
}

void Osc(benchmark::State &state) {
    Measure(state, [](const std::vector<float> &in, std::vector<float> &out) {
        TavrelOscillator(in.data(), kPeriod, kHighPassPeriod, static_cast<int32_t>(in.size()), out.data());
    });
}

// The two yardsticks of either routine, given its recursion.
template <auto MakeRecursion>
void Floor(benchmark::State &state) {
    const std::vector<float> medians = MediansOf(Walk(state.range(0)));
    Measure(state,
            [&](const std::vector<float> &, std::vector<float> &out) { RecursionOnly(medians, out, MakeRecursion()); });
}

const std::vector<float> &PlainMedians(int64_t n) {
    static std::mutex guard;
    static std::map<int64_t, std::vector<float>> medians;
    const std::lock_guard<std::mutex> lock(guard);
    auto &found = medians[n];
    if (found.empty()) {
        found.resize(static_cast<size_t>(n));
        plain_medians(Walk(n).data(), static_cast<int>(n), found.data());
    }
    return found;
}

void FilterCFloor(benchmark::State &state) {
    const std::vector<float> &medians = PlainMedians(state.range(0));
    const double a1 = plain_coefficient(kPeriod, 1.0);
    Measure(state, [&](const std::vector<float> &, std::vector<float> &out) {
        plain_smoothing(medians.data(), static_cast<int>(medians.size()), a1, out.data());
    });
}

void OscillatorCFloor(benchmark::State &state) {
    const std::vector<float> &medians = PlainMedians(state.range(0));
    const double a1 = plain_coefficient(kPeriod, 1.0), a2 = plain_coefficient(kHighPassPeriod, 0.707);
    Measure(state, [&](const std::vector<float> &, std::vector<float> &out) {
        plain_oscillator(medians.data(), static_cast<int>(medians.size()), a1, a2, out.data());
    });
}

template <auto MakeRecursion>
void Plain(benchmark::State &state) {
    Measure(state, [](const std::vector<float> &in, std::vector<float> &out) {
        auto recursion = MakeRecursion();
        tavrel::RunStepByStep(in.data(), TAVREL_FIRST_WRITTEN, static_cast<int32_t>(in.size()), out.data(), recursion);
    });
}

const int64_t kSizes[] = {500, 10000, 1000000};

void Sizes(benchmark::internal::Benchmark *b) {
    for (int64_t n : kSizes) b->Arg(n);
}

BENCHMARK(Filter)->Apply(Sizes);
BENCHMARK(Floor<Smoother>)->Name("FilterFloor")->Apply(Sizes);
BENCHMARK(FilterCFloor)->Apply(Sizes);
BENCHMARK(Plain<Smoother>)->Name("FilterPlain")->Apply(Sizes);
BENCHMARK(Osc)->Name("Oscillator")->Apply(Sizes);
BENCHMARK(Floor<Oscillator>)->Name("OscillatorFloor")->Apply(Sizes);
BENCHMARK(OscillatorCFloor)->Apply(Sizes);
BENCHMARK(Plain<Oscillator>)->Name("OscillatorPlain")->Apply(Sizes);

// Both values of every sample by TavrelStreamPush, one call a price, as a
// host fed one bar at a time calls it; beside the two batch calls that give
// the same values for the whole series.
void Stream(benchmark::State &state) {
    Measure(state, [](const std::vector<float> &in, std::vector<float> &out) {
        TavrelStream stream;
        TavrelStreamInit(&stream, kPeriod, kHighPassPeriod);
        float filter = 0.0f, oscillator = 0.0f;
        for (size_t i = 0; i < in.size(); ++i) {
            TavrelStreamPush(&stream, in[i], &filter, &oscillator);
            out[i] = oscillator;
        }
    });
}

void BothBatches(benchmark::State &state) {
    std::vector<float> filter(static_cast<size_t>(state.range(0)));
    Measure(state, [&](const std::vector<float> &in, std::vector<float> &out) {
        const auto n = static_cast<int32_t>(in.size());
        TavrelFilter(in.data(), kPeriod, n, filter.data());
        TavrelOscillator(in.data(), kPeriod, kHighPassPeriod, n, out.data());
    });
}

BENCHMARK(Stream)->Apply(Sizes);
BENCHMARK(BothBatches)->Apply(Sizes);

// A panel of 4,000 series through the batch entry, one lane set at a time
// (OneAtATime: each series by itself, as the exported functions run it).
// Its time per sample is judged against the one-series floor.
constexpr int64_t kPanelSeries = 4000, kPanelLength = 2500;

const std::vector<float> &PanelPrices() {
    static const std::vector<float> prices = [] {
        std::vector<float> all(static_cast<size_t>(kPanelSeries * kPanelLength));
        std::mt19937 rng(7);
        std::normal_distribution<double> step(0.0, 1.0);
        for (int64_t j = 0; j < kPanelSeries; ++j) {
            double price = 1000.0;
            for (int64_t i = 0; i < kPanelLength; ++i)
                all[static_cast<size_t>(j * kPanelLength + i)] = static_cast<float>(price += step(rng));
        }
        return all;
    }();
    return prices;
}

template <bool kOscillator>
void Panel(benchmark::State &state) {
    const auto set = static_cast<tavrel::LaneSet>(state.range(0));
    if (!tavrel::LaneSetAvailable(set)) {
        state.SkipWithError("not on this processor");
        return;
    }
    const std::vector<float> &prices = PanelPrices();
    std::vector<float> result(prices.size());
    std::vector<tavrel::LaneSeries> series;
    for (int64_t j = 0; j < kPanelSeries; ++j)
        series.push_back({prices.data() + j * kPanelLength, result.data() + j * kPanelLength,
                          static_cast<int32_t>(kPanelLength), kPeriod, kHighPassPeriod});
    for (auto _ : state) {
        if constexpr (kOscillator)
            tavrel::MedianHighPassOscillatorLanes(series.data(), static_cast<int32_t>(series.size()), set);
        else
            tavrel::SmoothedMedianFilterLanes(series.data(), static_cast<int32_t>(series.size()), set);
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(kPanelSeries * kPanelLength),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const std::pair<tavrel::LaneSet, const char *> kPanelSets[] = {{tavrel::LaneSet::OneAtATime, "one-at-a-time"},
                                                               {tavrel::LaneSet::Sse2, "SSE2"},
                                                               {tavrel::LaneSet::Avx2, "AVX2"},
                                                               {tavrel::LaneSet::Neon, "NEON"}};

void PanelSets(benchmark::internal::Benchmark *b) {
    for (const auto &[set, name] : kPanelSets)
        if (tavrel::LaneSetAvailable(set)) b->Arg(static_cast<int64_t>(set));
}

BENCHMARK(Panel<false>)->Name("FilterPanel")->Apply(PanelSets)->Unit(benchmark::kMillisecond);
BENCHMARK(Panel<true>)->Name("OscillatorPanel")->Apply(PanelSets)->Unit(benchmark::kMillisecond);

// The per-call cost that does not depend on the length: one coefficient,
// its sine and cosine included.
void Coefficient(benchmark::State &state) {
    int32_t period = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavrel::PeriodCoefficient(period, tavrel::kHighPassCycleFactor));
        period = period % 1000 + 1;
    }
}
BENCHMARK(Coefficient);

// A whole call on a short series: what a binding adds shows beside it.
BENCHMARK(Filter)->Name("Filter/call")->Arg(10);
BENCHMARK(Osc)->Name("Oscillator/call")->Arg(10);

// The same calls from a host running with subnormals flushed and rounding
// toward zero: each call then sets the library's modes and restores the
// host's, which the calls above only check.
template <void (*Routine)(benchmark::State &)>
void InHostModes(benchmark::State &state) {
    const uint64_t before = caller_modes::ReadControl();
    caller_modes::WriteControl(before | caller_modes::Modes().back().bits);
    Routine(state);
    caller_modes::WriteControl(before);
}
BENCHMARK(InHostModes<Filter>)->Name("Filter/call/host-modes")->Arg(10);
BENCHMARK(InHostModes<Osc>)->Name("Oscillator/call/host-modes")->Arg(10);
BENCHMARK(InHostModes<Filter>)->Name("Filter/host-modes")->Arg(1000000);

// Independent calls on several threads: throughput should grow with them.
BENCHMARK(Filter)
    ->Name("Filter/threads")
    ->Arg(100000)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->ThreadPerCpu()
    ->UseRealTime();
BENCHMARK(Osc)
    ->Name("Oscillator/threads")
    ->Arg(100000)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->ThreadPerCpu()
    ->UseRealTime();

// Collects each run's time per sample, the best of any repetitions, so the
// ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.counters.count("ns/sample")) {
                const double ns = run.counters.at("ns/sample").value * 1e9;
                auto &best = perSample_[run.run_name.str()];
                best = best > 0 ? std::min(best, ns) : ns;
            }
    }

    void PrintRatios() const {
        std::printf("\n%-12s %9s %10s %10s %10s %9s %9s %9s %10s\n", "routine", "samples", "ns/sample", "floor ns",
                    "C floor ns", "/ floor", "/ C floor", "/ plain", "plain ns");
        for (const char *routine : {"Filter", "Oscillator"})
            for (int64_t n : kSizes) {
                const std::string size = "/" + std::to_string(n);
                const double own = Get(routine + size), floor = Get(routine + std::string("Floor") + size),
                             cFloor = Get(routine + std::string("CFloor") + size),
                             plain = Get(routine + std::string("Plain") + size);
                if (own <= 0 || floor <= 0 || cFloor <= 0 || plain <= 0) continue;
                std::printf("%-12s %9lld %10.2f %10.2f %10.2f %9.3f %9.3f %9.3f %10.2f\n", routine,
                            static_cast<long long>(n), own, floor, cFloor, own / floor, own / cFloor, own / plain,
                            plain);
            }
        std::printf("\n%-12s %13s %10s %9s %10s %13s\n", "panel", "lanes", "ns/sample", "/ floor", "/ C floor",
                    "(4000 x 2500)");
        for (const char *routine : {"Filter", "Oscillator"})
            for (const auto &[set, name] : kPanelSets) {
                const double own = Get(routine + std::string("Panel/") + std::to_string(static_cast<int>(set))),
                             floor = Get(routine + std::string("Floor/1000000")),
                             cFloor = Get(routine + std::string("CFloor/1000000"));
                if (own <= 0 || floor <= 0 || cFloor <= 0) continue;
                std::printf("%-12s %13s %10.3f %9.3f %10.3f\n", routine, name, own, own / floor, own / cFloor);
            }
        std::printf("\n%-12s %9s %10s %12s %9s %14s %9s\n", "stream", "samples", "ns/push", "both ns/smp", "/ both",
                    "oscill. ns/smp", "/ oscill.");
        for (int64_t n : kSizes) {
            const std::string size = "/" + std::to_string(n);
            const double push = Get("Stream" + size), both = Get("BothBatches" + size),
                         oscillator = Get("Oscillator" + size);
            if (push <= 0 || both <= 0 || oscillator <= 0) continue;
            std::printf("%-12s %9lld %10.2f %12.2f %9.3f %14.2f %9.3f\n", "Push", static_cast<long long>(n), push, both,
                        push / both, oscillator, push / oscillator);
        }
    }

private:
    double Get(const std::string &name) const {
        const auto found = perSample_.find(name);
        return found == perSample_.end() ? 0.0 : found->second;
    }
    std::map<std::string, double> perSample_;
};

// Whether the C floor computes what the routines do, bit for bit, so that it
// times the same work (its coefficients come from the C library's sine and
// cosine, which may differ in the last place).
void PrintFloorAgreement() {
    const std::vector<float> &input = Walk(10000);
    const std::vector<float> &medians = PlainMedians(10000);
    const auto n = static_cast<int32_t>(input.size());
    std::vector<float> own(input.size()), plain(input.size());
    TavrelFilter(input.data(), kPeriod, n, own.data());
    plain_smoothing(medians.data(), n, plain_coefficient(kPeriod, 1.0), plain.data());
    const bool filter = own == plain;
    TavrelOscillator(input.data(), kPeriod, kHighPassPeriod, n, own.data());
    plain_oscillator(medians.data(), n, plain_coefficient(kPeriod, 1.0), plain_coefficient(kHighPassPeriod, 0.707),
                     plain.data());
    std::printf("\nC floor's results equal the routines': filter %s, oscillator %s\n", filter ? "yes" : "no",
                own == plain ? "yes" : "no");
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    PrintFloorAgreement();
    benchmark::Shutdown();
}
