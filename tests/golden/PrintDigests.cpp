// Prints the golden data file from the library as built:
//   build/default/tests/print_golden_digests > tests/golden/cases.txt
// The series come from GoldenCases.h; the digests are this build's results.
#include <cinttypes>
#include <cstdio>
#include <map>

#include "Bits.h"
#include "GoldenCases.h"
#include "TavrelFilter.h"

namespace {

// Writes the golden data to standard output in the form golden::ReadFile parses. After the
// preamble, main goes through the generated cases, prints a series just before its first case,
// runs the matching library routine and prints the digest of its result. Each preamble line starts
// with # so that the reader skips it.
const char kPreamble[] =
    "# Golden cases of TavrelFilter and TavrelOscillator: every build and every binding must\n"
    "# reproduce these digests bit for bit. Written by print_golden_digests. One record a line,\n"
    "# fields separated by single spaces:\n"
    "#   series NAME V1 V2 ...   an input series; each value is the 8 hex digits of a single's bits\n"
    "#   case ROUTINE SERIES PERIOD HIGH_PASS_PERIOD DIGEST\n"
    "#                           ROUTINE is filter or oscillator (the filter's HIGH_PASS_PERIOD is 0\n"
    "#                           and unused); the case's name is \"ROUTINE SERIES pPERIOD\" for the\n"
    "#                           filter and \"ROUTINE SERIES pPERIOD/HIGH_PASS_PERIOD\" otherwise\n"
    "# DIGEST is 64-bit FNV-1a (prime 100000001b3, offset basis 1469598103934665603, which is not\n"
    "# the published 14695981039346656037: every reader must use this one), 16 hex\n"
    "# digits, over the written entries result[4] .. result[n-1]:\n"
    "# the four little-endian bytes of each entry's bits, every NaN counted as 7fc00000.\n";

using golden::Bits;

}  // namespace

int main() {
    std::fputs(kPreamble, stdout);
    std::map<std::string, bool> printed;
    for (const golden::Case &c : golden::Cases()) {
        // The reader looks up a case's series among those already read and rejects one given
        // twice, so each is printed once, ahead of its cases. A name not yet in the map reads as
        // false.
        if (!printed[c.series]) {
            printed[c.series] = true;
            std::printf("series %s", c.series.c_str());
            // Zero padding matters because the reader takes exactly 8 digits: 1.0f prints as
            // 3f800000 and +0 as 00000000.
            for (float value : c.input) std::printf(" %08" PRIx32, Bits(value));
            std::printf("\n");
        }
        // A fresh buffer for every case keeps one result from leaking into the next digest.
        std::vector<float> result(c.input.size(), golden::kUntouched);
        const auto n = static_cast<int32_t>(c.input.size());
        if (c.routine == golden::Routine::Filter)
            TavrelFilter(c.input.data(), c.period, n, result.data());
        else
            TavrelOscillator(c.input.data(), c.period, c.highPassPeriod, n, result.data());
        // The case's name is not printed, since the reader rebuilds it from these fields. The
        // digest is padded to the 16 digits it insists on.
        std::printf("case %s %s %" PRId32 " %" PRId32 " %016" PRIx64 "\n",
                    c.routine == golden::Routine::Filter ? "filter" : "oscillator", c.series.c_str(), c.period,
                    c.highPassPeriod, golden::WrittenDigest(result));
    }
}
