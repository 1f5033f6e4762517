// Speed of both routines beside two yardsticks, measured in one run:
//   floor - the same recursions over medians computed beforehand: the
//           dependent chain of multiplies and adds that no implementation
//           can beat for a single series;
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

#include "Floor.h"
#include "TavrelFilter.h"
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
    state.counters["ns/sample"] = benchmark::Counter(
        static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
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
    Measure(state, [&](const std::vector<float> &, std::vector<float> &out) {
        RecursionOnly(medians, out, MakeRecursion());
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
BENCHMARK(Plain<Smoother>)->Name("FilterPlain")->Apply(Sizes);
BENCHMARK(Osc)->Name("Oscillator")->Apply(Sizes);
BENCHMARK(Floor<Oscillator>)->Name("OscillatorFloor")->Apply(Sizes);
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

// Independent calls on several threads: throughput should grow with them.
BENCHMARK(Filter)->Name("Filter/threads")->Arg(100000)->Threads(1)->Threads(2)->Threads(4)
    ->ThreadPerCpu()->UseRealTime();
BENCHMARK(Osc)->Name("Oscillator/threads")->Arg(100000)->Threads(1)->Threads(2)->Threads(4)
    ->ThreadPerCpu()->UseRealTime();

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
        std::printf("\n%-12s %9s %10s %10s %9s %9s %10s\n", "routine", "samples", "ns/sample",
                    "floor ns", "/ floor", "/ plain", "plain ns");
        for (const char *routine : {"Filter", "Oscillator"})
            for (int64_t n : kSizes) {
                const std::string size = "/" + std::to_string(n);
                const double own = Get(routine + size), floor = Get(routine + std::string("Floor") + size),
                             plain = Get(routine + std::string("Plain") + size);
                if (own <= 0 || floor <= 0 || plain <= 0) continue;
                std::printf("%-12s %9lld %10.2f %10.2f %9.3f %9.3f %10.2f\n", routine,
                            static_cast<long long>(n), own, floor, own / floor, own / plain, plain);
            }
        std::printf("\n%-12s %9s %10s %12s %9s %14s %9s\n", "stream", "samples", "ns/push", "both ns/smp",
                    "/ both", "oscill. ns/smp", "/ oscill.");
        for (int64_t n : kSizes) {
            const std::string size = "/" + std::to_string(n);
            const double push = Get("Stream" + size), both = Get("BothBatches" + size),
                         oscillator = Get("Oscillator" + size);
            if (push <= 0 || both <= 0 || oscillator <= 0) continue;
            std::printf("%-12s %9lld %10.2f %12.2f %9.3f %14.2f %9.3f\n", "Push", static_cast<long long>(n), push,
                        both, push / both, oscillator, push / oscillator);
        }
    }

private:
    double Get(const std::string &name) const {
        const auto found = perSample_.find(name);
        return found == perSample_.end() ? 0.0 : found->second;
    }
    std::map<std::string, double> perSample_;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
}
