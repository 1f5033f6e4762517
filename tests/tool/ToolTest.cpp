// The tavrel tool, run as a user runs it: fixture files in, exit status,
// standard output and error and the files it writes checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TavrelFilter.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = TAVREL_TOOL_PATH;
// Runs the tool when it is built for another processor (empty otherwise).
const std::string kLauncher = TAVREL_TOOL_LAUNCHER;
const std::string kFixtures = TAVREL_TOOL_FIXTURES;

std::string ReadFile(const fs::path &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct Result {
    int status;
    std::string out, err;
};

class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavrel-tool-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with the arguments (a shell word list) and optional input.
    Result Run(const std::string &arguments, const std::string *input = nullptr) {
        const fs::path in = dir_ / "stdin", out = dir_ / "stdout", err = dir_ / "stderr";
        WriteFile(in, input ? *input : "");
        const std::string command = "cd '" + dir_.string() + "' && " + kLauncher + " '" + kTool + "' " +
                                    arguments + " < '" + in.string() + "' > '" + out.string() + "' 2> '" +
                                    err.string() + "'";
        const int raw = std::system(command.c_str());
        Result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
        fs::remove(in);
        fs::remove(out);
        fs::remove(err);
        return result;
    }

    std::string Fixture(const std::string &name) const { return "'" + kFixtures + "/" + name + "'"; }

    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

std::vector<std::string> Lines(const std::string &text, const std::string &end = "\n") {
    std::vector<std::string> lines;
    size_t start = 0, at;
    while ((at = text.find(end, start)) != std::string::npos) {
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> Split(const std::string &line) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    std::string cell;
    while (std::getline(row, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.push_back("");
    return cells;
}

TEST_F(Tool, AddsBothColumnsWithTheLibrarysValuesToAnOhlcvFile) {
    const Result result = Run(Fixture("ohlcv.csv"));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> input = Lines(ReadFile(kFixtures + "/ohlcv.csv"));
    const std::vector<std::string> output = Lines(result.out);
    ASSERT_EQ(output.size(), input.size());
    EXPECT_EQ(output[0], input[0] + ",filter,oscillator");

    std::vector<float> closes;
    for (size_t i = 1; i < input.size(); ++i) closes.push_back(std::stof(Split(input[i])[4]));
    std::vector<float> filter(closes.size()), oscillator(closes.size());
    const auto n = static_cast<int32_t>(closes.size());
    TavrelFilter(closes.data(), 10, n, filter.data());
    TavrelOscillator(closes.data(), 10, 48, n, oscillator.data());
    for (size_t row = 0; row < closes.size(); ++row) {
        const std::vector<std::string> cells = Split(output[row + 1]);
        ASSERT_EQ(cells.size(), 9u) << output[row + 1];
        EXPECT_EQ(output[row + 1].substr(0, input[row + 1].size()), input[row + 1]);  // row unchanged
        if (row < 4) {
            EXPECT_EQ(cells[7], "");
            EXPECT_EQ(cells[8], "");
        } else {
            EXPECT_EQ(std::stof(cells[7]), filter[row]) << cells[7];  // reads back to the same single
            EXPECT_EQ(std::stof(cells[8]), oscillator[row]) << cells[8];
            EXPECT_LE(cells[7].size(), 10u);  // shortest form, not %.9g padding
        }
    }
}

TEST_F(Tool, QuotesOnlyWhereNeededAndKeepsByteOrderMarkAndLineEnds) {
    const Result result = Run(Fixture("quoted-bom-crlf.csv"));
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.out.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::string> lines = Lines(result.out.substr(3), "\r\n");
    ASSERT_EQ(lines.size(), 8u) << result.out;
    EXPECT_EQ(lines[0], "Symbol,Note,close,filter,oscillator");  // "close" found in any case
    EXPECT_EQ(lines[2], "ACME,\"with, comma\",2,,");
    EXPECT_EQ(lines[3], "ACME,\"with \"\"quotes\"\"\",3,,");
    EXPECT_EQ(lines[4], "ACME,\"two");  // the quoted line break survives as it was
    EXPECT_EQ(lines[5], "lines\",4,,");
    EXPECT_EQ(lines[7].substr(0, 16), "ACME, spaced ,6,");
}

TEST_F(Tool, ReadsStandardInputAndHonoursColumnAndPeriods) {
    const std::string input = ReadFile(kFixtures + "/ohlcv.csv");
    const Result dash = Run("--column Open --period 3 --hp-period 5 -", &input);
    const Result none = Run("--column=Open --period=3 --hp-period=5", &input);
    ASSERT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, none.out);
    const std::vector<std::string> row = Split(Lines(dash.out)[5]);
    std::vector<float> opens = {10, 10.5f, 11, 11.5f, 11.5f}, filter(5);
    TavrelFilter(opens.data(), 3, 5, filter.data());
    EXPECT_EQ(std::stof(row[7]), filter[4]);
}

TEST_F(Tool, WritesTheChartAndTheCsvToFiles) {
    const Result result = Run("-o out.csv --chart chart.svg " + Fixture("ohlcv.csv"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFile(dir_ / "out.csv"), Run(Fixture("ohlcv.csv")).out);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"chart.svg", "out.csv"}));
}

TEST_F(Tool, ChartIsWellFormedSvgWithBothPanels) {
    // A column name that needs escaping in XML, on the bundled sample.
    std::string sample = ReadFile(TAVREL_SAMPLE_CSV);
    sample.replace(sample.find("DAX"), 3, "D<A>&X");
    WriteFile(dir_ / "sample.csv", sample);
    const Result result = Run("--column 'D<A>&X' --chart chart.svg -o out.csv sample.csv");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string svgPath = (dir_ / "chart.svg").string();
    EXPECT_EQ(std::system(("xmllint --noout '" + svgPath + "'").c_str()), 0);
    const std::string svg = ReadFile(svgPath);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"700\""), std::string::npos);
    EXPECT_NE(svg.find("D&lt;A&gt;&amp;X: median filter (period 10) and oscillator (high-pass period 48)"),
              std::string::npos);
    size_t polylines = 0;
    for (size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) ++polylines;
    EXPECT_EQ(polylines, 3u);  // price, filter, oscillator
    EXPECT_NE(svg.find("class=\"zero\""), std::string::npos);
    EXPECT_NE(svg.find(">1000<"), std::string::npos);  // x ticks from the day column
    EXPECT_NE(svg.find(">day<"), std::string::npos);
}

struct ErrorCase {
    std::string name;
    std::string arguments;
    int status;
    std::vector<std::string> messageParts;
};

TEST_F(Tool, ReportsEveryErrorClearlyWithItsStatus) {
    WriteFile(dir_ / "empty.csv", "");
    WriteFile(dir_ / "words.csv", "Date,Close\n2024-01-02,12.5\n2024-01-03,twelve\n");
    WriteFile(dir_ / "blank.csv", "Date,Close\n2024-01-02,\n");
    WriteFile(dir_ / "huge.csv", "Date,Close\n2024-01-02,1e39\n");
    WriteFile(dir_ / "ragged.csv", "Date,Close\n2024-01-02,1\n2024-01-03\n");
    WriteFile(dir_ / "quote.csv", "Date,Close\n2024-01-02,\"1\n");
    const ErrorCase cases[] = {
        {"missing file", "no-such.csv", 1, {"cannot read no-such.csv", "No such file"}},
        {"empty input", "empty.csv", 1, {"empty.csv", "empty input"}},
        {"no Close column", Fixture("quoted-bom-crlf.csv") + " --column Price", 1,
         {"no column \"Price\"", "\"Symbol\", \"Note\", \"close\""}},
        {"Yahoo null cell", Fixture("yahoo-null.csv"), 1, {"yahoo-null.csv:3", "column \"Close\"", "\"null\" is not a number"}},
        {"word in the column", "words.csv", 1, {"words.csv:3", "\"twelve\" is not a number"}},
        {"empty cell", "blank.csv", 1, {"blank.csv:2", "\"\" is empty"}},
        {"beyond a single", "huge.csv", 1, {"huge.csv:2", "\"1e39\" is beyond the range"}},
        {"ragged row", "ragged.csv", 1, {"ragged.csv:3", "the row has 1 field, the header 2"}},
        {"unclosed quote", "quote.csv", 1, {"quote.csv", "never closed"}},
        {"period zero", "--period 0 words.csv", 2, {"--period"}},
        {"period not a number", "--period ten words.csv", 2, {"--period"}},
        {"high-pass period negative", "--hp-period -3 words.csv", 2, {"--hp-period"}},
        {"fractional period", "--period 2.5 words.csv", 2, {"--period"}},
        {"unknown option", "--smooth 3 words.csv", 2, {"--smooth"}},
    };
    for (const ErrorCase &c : cases) {
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.name;
        for (const std::string &part : c.messageParts)
            EXPECT_NE(result.err.find(part), std::string::npos) << c.name << ": \"" << part << "\" not in: " << result.err;
    }
}

TEST_F(Tool, AFailedRunLeavesExistingFilesAndNoLeftovers) {
    WriteFile(dir_ / "out.csv", "precious\n");
    WriteFile(dir_ / "chart.svg", "<svg/>\n");
    const Result result = Run("-o out.csv --chart chart.svg " + Fixture("yahoo-null.csv"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(ReadFile(dir_ / "out.csv"), "precious\n");
    EXPECT_EQ(ReadFile(dir_ / "chart.svg"), "<svg/>\n");
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"chart.svg", "out.csv"}));

    const Result unwritable = Run("-o no-such-dir/out.csv " + Fixture("ohlcv.csv"));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write no-such-dir/out.csv"), std::string::npos) << unwritable.err;
}

TEST_F(Tool, HelpAndVersion) {
    const Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char *part : {"--column", "--period", "--hp-period", "--chart", "-o", "Examples:"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    const Result version = Run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("tavrel "), std::string::npos) << version.out;
}

}  // namespace
