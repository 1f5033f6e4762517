// Prints ExpectedDigests.inc from the library as built:
//   build/default/tests/print_golden_digests > tests/golden/ExpectedDigests.inc
#include <cinttypes>
#include <cstdio>

#include "GoldenCases.h"
#include "TavrelFilter.h"

int main() {
    std::printf("// Digests of the results of the golden cases, printed by print_golden_digests.\n");
    for (const golden::Case &c : golden::Cases()) {
        std::vector<float> result(c.input.size(), golden::kUntouched);
        const auto n = static_cast<int32_t>(c.input.size());
        if (c.routine == golden::Routine::Filter)
            TavrelFilter(c.input.data(), c.period, n, result.data());
        else
            TavrelOscillator(c.input.data(), c.period, c.highPassPeriod, n, result.data());
        std::printf("{\"%s\", 0x%016" PRIx64 "ull},\n", c.name.c_str(), golden::Digest(result));
    }
}
