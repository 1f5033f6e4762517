// Both scanners find the same bytes wherever they stand in a 16-byte block,
// with a table of texts, one line per case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteScan.h"

namespace {

// Runs the scalar byte scanner and, where SSE2 is compiled in, the sse2 one over a single table of
// texts and holds both to the same expected offsets. Each scanner entry pairs a function that
// finds the first line end or quote with a lambda that turns the callback-style delimiter search
// into a list through Positions, so the test loop treats them alike.
struct Scanner {
    const char *name;
    const char *(*findLineEndOrQuote)(const char *, const char *);
    std::vector<size_t> (*delimiters)(const std::string &, char);
};

template <class Find>
std::vector<size_t> Positions(const std::string &text, char byte, Find find) {
    std::vector<size_t> at;
    // The callback receives pointers into text, and subtracting text.data() makes offsets that
    // compare across scanners. Call order is kept, so commas reported out of order fail too.
    find(text.data(), text.data() + text.size(), byte,
         [&](const char *p) { at.push_back(static_cast<size_t>(p - text.data())); });
    return at;
}

const Scanner kScanners[] = {
    {"scalar", pricefile::scalar::FindLineEndOrQuote,
     [](const std::string &t, char b) {
         return Positions(t, b, [](auto... a) { pricefile::scalar::ForEachByte(a...); });
     }},
#if defined(__SSE2__)
    {"sse2", pricefile::sse2::FindLineEndOrQuote,
     [](const std::string &t, char b) {
         return Positions(t, b, [](auto... a) { pricefile::sse2::ForEachByte(a...); });
     }},
#endif
};

struct Case {
    std::string text;
    size_t lineEndOrQuote;  // npos: none
    std::vector<size_t> commas;
};

TEST(ByteScan, FindsTheSameBytesOnEveryPath) {
    const std::string sixteen = "abcdefghijklmnop";
    // One sixteen fills a block exactly, so two of them put the comma of ",\n" at 32 and its line
    // end at 33.
    const Case cases[] = {
        {"", std::string::npos, {}},
        {"a,b", std::string::npos, {1}},
        {"\n", 0, {}},
        {sixteen + "\r", 16, {}},
        {sixteen.substr(0, 15) + "\"" + sixteen, 15, {}},
        {sixteen + sixteen + ",\n", 33, {32}},
        {",,,,,,,,,,,,,,,,,", std::string::npos, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {sixteen.substr(0, 14) + ",\r\n", 15, {14}},
        {"x" + sixteen + sixteen + "\"", 33, {}},
        {"2024-01-02,1.5,2.5,3.5,4.5,1000\r\n", 31, {10, 14, 18, 22, 26}},
    };
    for (const Scanner &scanner : kScanners)
        for (const Case &c : cases) {
            const char *begin = c.text.data(), *end = begin + c.text.size();
            const char *found = scanner.findLineEndOrQuote(begin, end);
            // A scanner that finds nothing returns end, which becomes npos here.
            EXPECT_EQ(found == end ? std::string::npos : static_cast<size_t>(found - begin), c.lineEndOrQuote)
                << scanner.name << ": " << c.text;
            EXPECT_EQ(scanner.delimiters(c.text, ','), c.commas) << scanner.name << ": " << c.text;
        }
}

}  // namespace
