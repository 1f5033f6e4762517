// The golden cases as data: tests/golden/cases.txt, whose header comment
// gives the format. Read at run time by the native tests and the Windows
// host, so that every build checks the same inputs against the same digests.
#ifndef TAVREL_GOLDEN_FILE_H
#define TAVREL_GOLDEN_FILE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TavrelFilter.h"

namespace golden {

enum class Routine { Filter, Oscillator };

struct Case {
    std::string name;
    std::string series;
    Routine routine;
    int32_t period;
    int32_t highPassPeriod;
    std::vector<float> input;
    uint64_t digest;  // of the written entries; the file's, or 0 for a generated case
};

// Result entries the routines must not write start out as this value.
constexpr float kUntouched = -777.25f;

inline std::string CaseName(Routine routine, const std::string &series, int32_t period, int32_t highPassPeriod) {
    return routine == Routine::Filter
               ? "filter " + series + " p" + std::to_string(period)
               : "oscillator " + series + " p" + std::to_string(period) + "/" + std::to_string(highPassPeriod);
}

// FNV-1a over the bits of every entry, with all NaNs counted as one, since
// the sign and payload of a NaN result are free. The offset basis is
// 1469598103934665603, not FNV's published 14695981039346656037 (a digit
// short): cases.txt was written with this one, so every reader of it, in
// any language, must start from it too; a stock FNV-1a disagrees.
inline uint64_t Digest(const std::vector<float> &values) {
    uint64_t hash = 1469598103934665603ull;
    for (float value : values) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        if (value != value) bits = 0x7FC00000u;
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The digest the file holds: over the entries a routine writes.
inline uint64_t WrittenDigest(const std::vector<float> &result) {
    const auto first = std::min<std::ptrdiff_t>(TAVREL_FIRST_WRITTEN, static_cast<std::ptrdiff_t>(result.size()));
    return Digest(std::vector<float>(result.begin() + first, result.end()));
}

struct File {
    std::map<std::string, std::vector<float>> series;
    std::vector<Case> cases;
};

// Whole hexadecimal numbers of exactly the given width only.
inline uint64_t ParseHex(const std::string &field, size_t digits) {
    if (field.size() != digits || field.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw std::runtime_error("'" + field + "' is not " + std::to_string(digits) + " hex digits");
    return std::stoull(field, nullptr, 16);
}

inline int32_t ParsePeriod(const std::string &field) {
    size_t used = 0;
    const long long value = std::stoll(field, &used);
    if (used != field.size() || value < INT32_MIN || value > INT32_MAX)
        throw std::runtime_error("'" + field + "' is not a 32-bit period");
    return static_cast<int32_t>(value);
}

inline Case ParseCase(std::istringstream &fields, const File &file) {
    std::string routine, series, period, highPassPeriod, digest, extra;
    if (!(fields >> routine >> series >> period >> highPassPeriod >> digest) || fields >> extra)
        throw std::runtime_error("a case has six fields");
    if (routine != "filter" && routine != "oscillator") throw std::runtime_error("unknown routine " + routine);
    const auto input = file.series.find(series);
    if (input == file.series.end()) throw std::runtime_error("no series " + series + " before this case");
    Case c;
    c.series = series;
    c.routine = routine == "filter" ? Routine::Filter : Routine::Oscillator;
    c.period = ParsePeriod(period);
    c.highPassPeriod = ParsePeriod(highPassPeriod);
    c.input = input->second;
    c.digest = ParseHex(digest, 16);
    c.name = CaseName(c.routine, series, c.period, c.highPassPeriod);
    return c;
}

inline std::vector<float> ParseValues(std::istringstream &fields) {
    std::vector<float> values;
    for (std::string field; fields >> field;) {
        const auto bits = static_cast<uint32_t>(ParseHex(field, 8));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    return values;
}

// Throws std::runtime_error naming the file and line of anything it cannot
// read, a series or case given twice included.
inline File ReadFile(const std::string &path) {
    std::ifstream stream(path);
    if (!stream) throw std::runtime_error("cannot open " + path);
    File file;
    std::set<std::string> names;
    int number = 0;
    for (std::string line; std::getline(stream, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        try {
            std::istringstream fields(line);
            std::string record, name;
            fields >> record;
            if (record == "series") {
                fields >> name;
                if (!file.series.emplace(name, ParseValues(fields)).second)
                    throw std::runtime_error("series " + name + " given twice");
            } else if (record == "case") {
                file.cases.push_back(ParseCase(fields, file));
                if (!names.insert(file.cases.back().name).second)
                    throw std::runtime_error("case " + file.cases.back().name + " given twice");
            } else {
                throw std::runtime_error("unknown record '" + record + "'");
            }
        } catch (const std::logic_error &) {  // std::stoll and friends
            throw std::runtime_error(path + ":" + std::to_string(number) + ": not a number");
        } catch (const std::runtime_error &error) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + error.what());
        }
    }
    if (file.cases.empty()) throw std::runtime_error(path + ": no cases");
    return file;
}

}  // namespace golden

#endif
