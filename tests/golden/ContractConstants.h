// tests/golden/constants.txt, whose header comment gives the format: the
// contract's numbers that the header defines and every binding restates.
#ifndef TAVREL_CONTRACT_CONSTANTS_H
#define TAVREL_CONTRACT_CONSTANTS_H

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace golden {

// Reads a text file of named numbers into one ContractConstants value and refuses a file that is
// incomplete. ReadContractConstants takes the first word of each line as the record's kind, and
// that picks the field the rest goes into. The negative defaults and the empty span list double as
// marks for "not seen yet", which is how the check after the last line finds a missing kind.
struct SettlingSpan {
    int32_t period;
    int32_t highPassPeriod;
    long long rows;
};

struct ContractConstants {
    long long firstWritten = -1;
    long long smallestPeriod = -1, smallestHighPassPeriod = -1, largestPeriod = -1;
    std::vector<SettlingSpan> settlingSpans;
};

// Throws, naming the line, for a record it does not know or cannot read.
inline ContractConstants ReadContractConstants(const std::string &path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    ContractConstants constants;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "first-written") {
            fields >> constants.firstWritten;
        } else if (kind == "smallest-period") {
            fields >> constants.smallestPeriod;
        } else if (kind == "smallest-hp-period") {
            fields >> constants.smallestHighPassPeriod;
        } else if (kind == "largest-period") {
            fields >> constants.largestPeriod;
        } else if (kind == "settling-span") {
            // Spans accumulate in file order, whereas a repeated single-number record replaces the
            // earlier value.
            SettlingSpan span{};
            fields >> span.period >> span.highPassPeriod >> span.rows;
            constants.settlingSpans.push_back(span);
        } else {
            throw std::runtime_error(path + ": unknown record: " + line);
        }
        // One check serves every branch. It is needed because a failed read stores 0 rather than
        // leaving -1, which the completeness check below would accept.
        if (fields.fail()) throw std::runtime_error(path + ": unreadable record: " + line);
    }
    if (constants.firstWritten < 0 || constants.smallestPeriod < 0 || constants.smallestHighPassPeriod < 0 ||
        constants.largestPeriod < 0 || constants.settlingSpans.empty())
        throw std::runtime_error(path + ": lacks a record of each kind");
    return constants;
}

}  // namespace golden

#endif
