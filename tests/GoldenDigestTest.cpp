// The golden data file, read as every other build and binding reads it: its
// digests must be the library's results and the model's, and it must hold
// exactly the cases print_golden_digests generates, on the same input bits.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <set>

#include "GoldenCases.h"
#include "GoldenFile.h"
#include "Routines.h"
#include "TestSeries.h"

namespace {

// The static local is read on the first call and lives until the program ends, so references and
// pointers into it stay valid.
const golden::File &CasesFile() {
    static const golden::File file = golden::ReadFile(TAVREL_GOLDEN_CASES);
    return file;
}

std::string Hex(uint64_t digest) {
    // Sixteen hex digits, leading zeros kept, and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, digest);
    return text;
}

// As bits, a NaN in a series equals itself and -0.0 differs from 0.0, which comparing the floats
// would not give.
std::vector<uint32_t> BitsOf(const std::vector<float> &values) {
    std::vector<uint32_t> bits;
    for (float value : values) bits.push_back(testing_series::Bits(value));
    return bits;
}

TEST(GoldenFile, HoldsExactlyTheGeneratedCasesOnTheGeneratedSeries) {
    std::map<std::string, const golden::Case *> inFile;
    for (const golden::Case &c : CasesFile().cases) inFile[c.name] = &c;
    std::set<std::string> generated;
    // This loop catches generated cases that the file lacks or holds with another input; the loop
    // after it catches names only the file has.
    for (const golden::Case &c : golden::Cases()) {
        generated.insert(c.name);
        const auto found = inFile.find(c.name);
        if (found == inFile.end()) {
            ADD_FAILURE() << c.name << ": missing from the file (regenerate with print_golden_digests)";
            // ADD_FAILURE does not end the test, so the missing entry must be skipped before found
            // is dereferenced; the remaining cases are still checked.
            continue;
        }
        EXPECT_TRUE(BitsOf(found->second->input) == BitsOf(c.input)) << c.name << ": the file's series differs";
    }
    for (const golden::Case &c : CasesFile().cases)
        EXPECT_EQ(generated.count(c.name), 1u) << c.name << ": in the file but not generated";
}

TEST(GoldenFile, DigestsAreTheLibrarysAndTheModelsResults) {
    for (const golden::Case &c : CasesFile().cases) {
        const auto routines = testing_series::RoutinesWithPeriods(c.period, c.highPassPeriod);
        const auto &routine = routines[c.routine == golden::Routine::Filter ? 0 : 1];
        const auto ours = testing_series::RunSeries(routine.library, c.input, golden::kUntouched);
        const auto theirs = testing_series::RunSeries(routine.model, c.input, golden::kUntouched);
        // Each result is held against the stored digest, not against the other, so a failure shows
        // whether the library, the model or both depart from the file.
        EXPECT_EQ(Hex(golden::WrittenDigest(ours)), Hex(c.digest)) << c.name << ": the library";
        EXPECT_EQ(Hex(golden::WrittenDigest(theirs)), Hex(c.digest)) << c.name << ": the model";
    }
}

}  // namespace
