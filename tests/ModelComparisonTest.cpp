/*
 * Holds the library to the reference model entry by entry, over generated series crossed with many
 * periods and over real closes. Results must agree bit for bit, except that a NaN matches any
 * other NaN.
 */
#include <gtest/gtest.h>

#include "Routines.h"
#include "TestSeries.h"

using namespace testing_series;

namespace {

void ExpectSameAsModel(const Routine &routine, const NamedSeries &series) {
    const std::vector<float> ours = RunSeries(routine.library, series.values);
    const std::vector<float> theirs = RunSeries(routine.model, series.values);
    const long at = FirstDifference(ours, theirs);
    // The message is built only on failure, so the index -1 of a full match never reaches the
    // vectors.
    ASSERT_EQ(at, -1) << routine.name << " on " << series.name << ": library " << ours[static_cast<size_t>(at)]
                      << ", model " << theirs[static_cast<size_t>(at)] << " at index " << at;
}

TEST(ModelComparison, FilterMatchesBitForBitOnEveryGeneratedSeries) {
    for (const NamedSeries &series : GeneratedSeries())
        for (int32_t period : Periods()) ExpectSameAsModel(RoutinesWithPeriods(period, 48)[0], series);
}

TEST(ModelComparison, OscillatorMatchesBitForBitOnEveryGeneratedSeries) {
    // A high-pass period of 0 gives an infinite angle, hence a NaN coefficient and NaN from index
    // 4 on.
    const int32_t highPassPeriods[] = {48, 30, 1, 2, 4, 0, -48, 100000};
    for (const NamedSeries &series : GeneratedSeries())
        for (int32_t period : Periods())
            for (int32_t highPass : highPassPeriods)
                ExpectSameAsModel(RoutinesWithPeriods(period, highPass)[1], series);
}

TEST(ModelComparison, BothMatchOnTheRealPriceSeries) {
    for (const Routine &routine : DefaultRoutines()) ExpectSameAsModel(routine, {"DAX", DaxCloses()});
}

}  // namespace
