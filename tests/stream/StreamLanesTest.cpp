// Many series a price at a time in vector lanes, in each set of vectors the
// processor has, against one TavrelStream per series: every value's bits,
// NaN prices skipped or pushed, each series' state moved out to a
// SeriesStream and back at random points.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "StreamLanes.h"
#include "StreamProperty.h"

namespace {

// The state of n series laid out by column: each vector holds one element per series, and Lanes()
// hands out raw pointers into them. A panel must therefore outlive its StreamLanes, and its
// vectors must not be resized meanwhile. They start as zeros, so Compare sets each lane to the
// start state before the first push.
struct Panel {
    explicit Panel(size_t n) : window(4, std::vector<float>(n)), doubles(4, std::vector<double>(n)), earlier(n) {}
    tavrel::StreamLanes Lanes() {
        return {{window[0].data(), window[1].data(), window[2].data(), window[3].data()},
                doubles[0].data(),
                doubles[1].data(),
                doubles[2].data(),
                doubles[3].data(),
                earlier.data()};
    }
    std::vector<std::vector<float>> window;
    std::vector<std::vector<double>> doubles;
    std::vector<int32_t> earlier;
};

// series[k] is series k's prices, all of one length.
std::string Compare(const std::vector<std::vector<float>> &series, int32_t period, int32_t highPassPeriod, bool skipNaN,
                    uint32_t seed, tavrel::LaneSet set) {
    // An empty panel gets length 0, so the loop below never runs and its modulo by n never divides
    // by zero.
    const size_t n = series.size(), length = series.empty() ? 0 : series[0].size();
    const tavrel::SeriesStream start = tavrel::SeriesStream::Start(period, highPassPeriod);
    Panel panel(n);
    const tavrel::StreamLanes lanes = panel.Lanes();
    for (size_t k = 0; k < n; ++k) tavrel::SetLane(start, lanes, static_cast<int64_t>(k));
    std::vector<TavrelStream> streams(n);
    for (TavrelStream &stream : streams) TavrelStreamInit(&stream, period, highPassPeriod);
    golden::Xorshift random(seed);
    std::vector<float> prices(n), filters(n), oscillators(n);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 0; i < length; ++i) {
        for (size_t k = 0; k < n; ++k) prices[k] = series[k][i];
        // About one step in seven, one random lane goes out and back before the push, so anything
        // lost on the way can show in this or a later comparison of that series.
        if (random.Next() % 7u == 0u) {  // a series' state out to a SeriesStream and back
            const auto k = static_cast<int64_t>(random.Next() % n);
            tavrel::SetLane(tavrel::StreamOfLane(start, lanes, k), lanes, k);
        }
        tavrel::PushLanes(start, lanes, 0, static_cast<int64_t>(n), prices.data(), skipNaN, filters.data(),
                          oscillators.data(), set);
        for (size_t k = 0; k < n; ++k) {
            // The expected values. A skipped NaN short-circuits before the push, so the stream
            // does not move and both stay NaN; a push that returns 0, as in the first four, also
            // expects NaN from the lanes. A skipped price thus does not count towards those four.
            float filter = nan, oscillator = nan;
            if (!(skipNaN && prices[k] != prices[k]) &&
                TavrelStreamPush(&streams[k], prices[k], &filter, &oscillator) == 0)
                filter = oscillator = nan;
            const std::string at = "series " + std::to_string(k) + " of " + std::to_string(n) + " p" +
                                   std::to_string(period) + "/" + std::to_string(highPassPeriod) + " at " +
                                   std::to_string(i) + (skipNaN ? " skipping NaN" : "") + " in lane set " +
                                   std::to_string(static_cast<int>(set));
            // Messages give the bits as integers, since two floats that differ in the last bit can
            // print alike.
            if (!stream_property::Same(filters[k], filter))
                return at + ": filter " + std::to_string(stream_property::Bits(filters[k])) + ", stream " +
                       std::to_string(stream_property::Bits(filter));
            if (!stream_property::Same(oscillators[k], oscillator))
                return at + ": oscillator " + std::to_string(stream_property::Bits(oscillators[k])) + ", stream " +
                       std::to_string(stream_property::Bits(oscillator));
        }
    }
    return "";
}

// Every set of vectors this processor has, each series alone among them.
std::vector<tavrel::LaneSet> Sets() {
    std::vector<tavrel::LaneSet> sets;
    for (tavrel::LaneSet set :
         {tavrel::LaneSet::OneAtATime, tavrel::LaneSet::Sse2, tavrel::LaneSet::Avx2, tavrel::LaneSet::Neon})
        if (tavrel::LaneSetAvailable(set)) sets.push_back(set);
    return sets;
}

TEST(StreamLanes, EverySeriesGetsItsOwnStreamsBits) {
    golden::Xorshift random(2029u);
    for (int panelCase = 0; panelCase < 120; ++panelCase) {
        // 1 to 19 series, so the panel is often no multiple of four or eight lanes and some are
        // left over; lengths from 0 to 119 include series that end before the fifth price.
        const size_t n = 1 + random.Next() % 19u, length = random.Next() % 120u;
        std::vector<std::vector<float>> series;
        for (size_t k = 0; k < n; ++k) {
            std::vector<float> prices = stream_property::RandomSeries(random, random.Next() % 7u, length);
            // Halted now and then: a NaN for this series alone.
            for (float &price : prices)
                if (random.Next() % 13u == 0u) price = std::numeric_limits<float>::quiet_NaN();
            series.push_back(prices);
        }
        const int32_t period = stream_property::RandomPeriod(random), highPass = stream_property::RandomPeriod(random);
        // Each run draws its seed from the generator that also makes the panels, so the panels
        // after the first depend on how many sets the processor has.
        for (tavrel::LaneSet set : Sets())
            for (bool skipNaN : {false, true})
                ASSERT_EQ(Compare(series, period, highPass, skipNaN, random.Next(), set), "");
    }
}

// The golden inputs, each in every lane at a different phase.
TEST(StreamLanes, GoldenInputsInEveryLane) {
    const golden::File goldenFile = golden::ReadFile(TAVREL_GOLDEN_CASES);
    for (const auto &[name, input] : goldenFile.series) {
        if (input.size() < 8) continue;
        std::vector<std::vector<float>> series;
        for (size_t k = 0; k < 9; ++k) {
            std::vector<float> rotated(input.size());
            // Lane k starts k prices in and wraps round: with ten prices, lane 3 gets 3 to 9 and
            // then 0 to 2. Nine lanes are one more than eight, so one is left over there too.
            for (size_t i = 0; i < input.size(); ++i) rotated[i] = input[(i + k) % input.size()];
            series.push_back(rotated);
        }
        for (tavrel::LaneSet set : Sets())
            for (bool skipNaN : {false, true}) EXPECT_EQ(Compare(series, 10, 48, skipNaN, 5u, set), "") << name;
    }
}

}  // namespace
