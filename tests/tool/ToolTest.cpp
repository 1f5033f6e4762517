// The tavrel tool, run as a user runs it: fixture files in, exit status,
// standard output and error and the files it writes checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "TavrelFilter.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = TAVREL_TOOL_PATH;
// Runs the tool when it is built for another processor (empty otherwise).
const std::string kLauncher = TAVREL_TOOL_LAUNCHER;
const std::string kFixtures = TAVREL_TOOL_FIXTURES;

struct Result {
    int status;
    std::string out, err;
};

class Tool : public ScratchDirectoryTest {
protected:
    // Runs the tool with the arguments (a shell word list) and optional input.
    Result Run(const std::string &arguments, const std::string *input = nullptr) {
        const fs::path in = dir_ / "stdin", out = dir_ / "stdout", err = dir_ / "stderr";
        WriteFile(in, input ? *input : "");
        // A run that hangs fails (status 124) instead of holding up the suite.
        const std::string command = "cd '" + dir_.string() + "' && timeout 60 " + kLauncher + " '" + kTool + "' " +
                                    arguments + " < '" + in.string() + "' > '" + out.string() + "' 2> '" +
                                    err.string() + "'";
        const int raw = std::system(command.c_str());
        Result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
        fs::remove(in);
        fs::remove(out);
        fs::remove(err);
        return result;
    }

    // A shell script run in the test's directory with $T the tool (used
    // unquoted, so that a launcher and the tool split into words) and $F the
    // fixtures; returns its exit status.
    int Shell(const std::string &script) {
        const std::string command = "cd '" + dir_.string() + "' || exit 99; T='" + kLauncher + " " + kTool + "'; F='" +
                                    kFixtures + "'; " + script;
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::string Fixture(const std::string &name) const { return "'" + kFixtures + "/" + name + "'"; }

    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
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

std::string LineAt(const std::string &text, size_t index) {
    const std::vector<std::string> lines = Lines(text);
    return index < lines.size() ? lines[index] : std::string();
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
    // Every row exactly as it stood, quotes included; a fully quoted header
    // gets quoted names for the new columns too.
    EXPECT_EQ(lines[0], "\"Symbol\",\"Note\",\"close\",\"filter\",\"oscillator\"");  // "close" in any case
    EXPECT_EQ(lines[1], "\"ACME\",\"plain\",1,,");
    EXPECT_EQ(lines[2], "\"ACME\",\"with, comma\",2,,");
    EXPECT_EQ(lines[3], "\"ACME\",\"with \"\"quotes\"\"\",3,,");
    EXPECT_EQ(lines[4], "\"ACME\",\"two");  // the quoted line break survives as it was
    EXPECT_EQ(lines[5], "lines\",4,,");
    EXPECT_EQ(lines[7].substr(0, 17), "ACME, spaced ,6,\"");
}

TEST_F(Tool, ReadsStandardInputAndHonoursColumnAndPeriods) {
    const std::string input = ReadFile(kFixtures + "/ohlcv.csv");
    const Result dash = Run("--column Open --period 4 --hp-period 5 -", &input);
    const Result none = Run("--column=Open --period=4 --hp-period=5", &input);
    ASSERT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, none.out);
    const std::vector<std::string> row = Split(Lines(dash.out)[5]);
    std::vector<float> opens = {10, 10.5f, 11, 11.5f, 11.5f}, filter(5);
    TavrelFilter(opens.data(), 4, 5, filter.data());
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

// A failed run: its status, nothing on standard output, and every part of
// the message on standard error.
void ExpectFailure(const ErrorCase &c, const Result &result) {
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, "") << c.name;
    for (const std::string &part : c.messageParts)
        EXPECT_NE(result.err.find(part), std::string::npos) << c.name << ": \"" << part << "\" not in: " << result.err;
}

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
        ExpectFailure(c, result);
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
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("-o no-such-dir/out.csv: the directory no-such-dir does not exist"),
              std::string::npos)
        << unwritable.err;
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

// The input's lines with their own ends ("\n", "\r\n", "\r" or none).
std::vector<std::pair<std::string, std::string>> LinesWithEnds(const std::string &text) {
    std::vector<std::pair<std::string, std::string>> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t at = text.find_first_of("\r\n", start);
        if (at == std::string::npos) {
            lines.emplace_back(text.substr(start), "");
            break;
        }
        const size_t endLength = text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
        lines.emplace_back(text.substr(start, at - start), text.substr(at, endLength));
        start = at + endLength;
    }
    return lines;
}

std::vector<std::string> SplitOn(const std::string &line, char delimiter) {
    std::vector<std::string> cells(1);
    for (char c : line) {
        if (c == delimiter) cells.emplace_back();
        else cells.back() += c;
    }
    return cells;
}

struct Expected {
    std::vector<float> filter, oscillator;
};

Expected Library(std::vector<float> prices, int32_t period = 10, int32_t highPass = 48) {
    Expected out{std::vector<float>(prices.size()), std::vector<float>(prices.size())};
    const auto n = static_cast<int32_t>(prices.size());
    TavrelFilter(prices.data(), period, n, out.filter.data());
    TavrelOscillator(prices.data(), period, highPass, n, out.oscillator.data());
    return out;
}

float ReadBack(std::string cell, char decimal) {
    std::replace(cell.begin(), cell.end(), decimal, '.');
    return std::stof(cell);
}

// The output is the input, line for line with its own line end, each row
// with the library's two values (empty for the first four rows, or where
// `timeIndex` says so) in the input's delimiter and decimal mark.
void ExpectRowsWithValues(const std::string &input, const std::string &output, char delimiter, char decimal,
                          size_t priceColumn, const std::function<float(const std::string &)> &price,
                          bool newestFirst = false) {
    const auto in = LinesWithEnds(input), out = LinesWithEnds(output);
    ASSERT_EQ(out.size(), in.size()) << output;
    std::vector<float> prices;
    std::vector<size_t> rows;
    bool header = true;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i].first.empty() || in[i].first.rfind("sep=", 0) == 0) continue;
        if (header) {
            header = false;
            EXPECT_EQ(out[i].first, in[i].first + delimiter + "filter" + delimiter + "oscillator");
            continue;
        }
        prices.push_back(price(SplitOn(in[i].first, delimiter)[priceColumn]));
        rows.push_back(i);
    }
    if (newestFirst) std::reverse(prices.begin(), prices.end());
    const Expected values = Library(prices);
    for (size_t i = 0; i < in.size(); ++i) {
        const std::string end = in[i].second.empty() ? "\n" : in[i].second;
        EXPECT_EQ(out[i].second, i + 1 == in.size() && in[i].second.empty() ? out[i].second : end) << "line " << i + 1;
        if (std::find(rows.begin(), rows.end(), i) == rows.end()) {
            if (in[i].first.empty()) EXPECT_EQ(out[i].first, "") << "line " << i + 1;
            continue;
        }
        const size_t k = static_cast<size_t>(std::find(rows.begin(), rows.end(), i) - rows.begin());
        const size_t at = newestFirst ? rows.size() - 1 - k : k;
        ASSERT_EQ(out[i].first.substr(0, in[i].first.size()), in[i].first);
        const std::vector<std::string> added = SplitOn(out[i].first.substr(in[i].first.size() + 1), delimiter);
        ASSERT_EQ(added.size(), 2u) << out[i].first;
        if (at < 4) {
            EXPECT_EQ(added[0] + added[1], "") << out[i].first;
        } else {
            EXPECT_EQ(ReadBack(added[0], decimal), values.filter[at]) << out[i].first;
            EXPECT_EQ(ReadBack(added[1], decimal), values.oscillator[at]) << out[i].first;
        }
    }
}

float Plain(const std::string &cell) { return std::stof(cell); }

// The shortest text that reads back as the same single, as the tool writes it.
std::string ShortestText(float value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

float European(const std::string &cell) {
    std::string plain;
    for (char c : cell)
        if (c != '.') plain += c == ',' ? '.' : c;
    return std::stof(plain);
}

struct DialectCase {
    std::string fixture, arguments;
    char delimiter, decimal;
    size_t priceColumn;
    float (*price)(const std::string &);
};

TEST_F(Tool, ReadsEachExportDialectAndWritesItBackInTheSame) {
    const DialectCase cases[] = {
        {"european.csv", "", ';', ',', 4, European},               // Schluss, decimal commas, CRLF
        {"european.csv", "--column Schluss --decimal ,", ';', ',', 4, European},
        {"sep-line.csv", "", ';', '.', 1, Plain},                  // sep=; first line
        {"tab.tsv", "", '\t', '.', 2, Plain},
        {"pipe.csv", "", '|', '.', 1, Plain},
        {"cp1252-header.csv", "--column 'Kurs (\xE2\x82\xAC)'", ';', '.', 1, Plain},  // matched as Windows-1252
        {"mixed-ends.csv", "", ',', '.', 1, Plain},                // CR, LF, CRLF, blank lines
        {"spaced-names.csv", "", ',', '.', 2, Plain},              // " Close" trimmed
        {"yahoo-stars.csv", "", ',', '.', 4, Plain},               // Close*, not Adj Close**
    };
    for (const DialectCase &c : cases) {
        SCOPED_TRACE(c.fixture + " " + c.arguments);
        const Result result = Run(c.arguments + " " + Fixture(c.fixture));
        ASSERT_EQ(result.status, 0) << result.err;
        ExpectRowsWithValues(ReadFile(kFixtures + "/" + c.fixture), result.out, c.delimiter, c.decimal, c.priceColumn,
                             c.price);
    }
    // The delimiter named outright wins over the header's.
    WriteFile(dir_ / "semi.csv", "Date;Note,Close\n2024-01-01;a,1\n");
    const Result forced = Run("--delimiter ';' --column 'Note,Close' semi.csv");
    EXPECT_EQ(forced.status, 1);
    EXPECT_NE(forced.err.find("\"a,1\" is not a number"), std::string::npos) << forced.err;
}

std::string FromUtf16(const std::string &bytes, bool bigEndian) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned unit = bigEndian ? (a << 8 | b) : (b << 8 | a);
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | unit >> 6);
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | unit >> 12);
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

TEST_F(Tool, ReadsUtf16AndWritesUtf16Back) {
    const Result utf8 = Run(Fixture("utf16-as-utf8.txt"));
    ASSERT_EQ(utf8.status, 0) << utf8.err;
    ExpectRowsWithValues(ReadFile(kFixtures + "/utf16-as-utf8.txt"), utf8.out, '\t', '.', 1, Plain);
    for (const bool bigEndian : {false, true}) {
        const Result result = Run(Fixture(bigEndian ? "utf16be.txt" : "utf16le.txt"));
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_EQ(result.out.substr(0, 2), bigEndian ? "\xFE\xFF" : "\xFF\xFE");
        EXPECT_EQ(FromUtf16(result.out.substr(2), bigEndian), utf8.out);
    }
}

TEST_F(Tool, KeepsANonUtf8HeaderByteForByte) {
    const Result result = Run("--column 2 " + Fixture("cp1252-header.csv"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(LineAt(result.out, 0), "Datum;Kurs (\x80);Bemerkung;filter;oscillator");
    const Result wrong = Run("--column Price " + Fixture("cp1252-header.csv"));
    EXPECT_NE(wrong.err.find("\"Kurs (\xE2\x82\xAC)\""), std::string::npos) << wrong.err;  // listed as UTF-8
}

struct NumberCase {
    std::string delimiter, cell;
    float value;  // NaN: refused
};

TEST_F(Tool, ReadsNumbersOnlyInTheirUnambiguousForms) {
    const float refused = NAN;
    const NumberCase cases[] = {
        {",", "\"1,234.5\"", 1234.5f}, {",", "\"12,345,678.25\"", 12345678.25f}, {",", "\"1,23.5\"", refused},
        {",", "\"1234,567.5\"", refused}, {",", "\"1,234,5.0\"", refused}, {";", "17.932,50", 17932.5f},
        {";", "1.234.567,5", 1234567.5f}, {";", "1.234.5", refused}, {";", "12,5", 12.5f},
        {",", "+-1", refused}, {",", "-+1", refused}, {",", "+1.5", 1.5f}, {",", "--1", refused},
        {",", " 2.5e3 ", 2500.0f}, {",", "0x10", refused}, {",", "1.", 1.0f}, {",", ".", refused},
        {",", "1e", refused}, {",", "inf", refused},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.delimiter + " " + c.cell);
        std::string text = "Date" + c.delimiter + "Close\n";
        for (int day = 1; day <= 5; ++day) text += "2024-01-0" + std::to_string(day) + c.delimiter + c.cell + "\n";
        WriteFile(dir_ / "n.csv", text);
        const Result result = Run("n.csv");
        if (std::isnan(c.value)) {
            EXPECT_EQ(result.status, 1) << result.out;
            EXPECT_NE(result.err.find("n.csv:2:2: column \"Close\""), std::string::npos) << result.err;
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<std::string> cells = SplitOn(LineAt(result.out, 5), c.delimiter[0]);
        ASSERT_GE(cells.size(), 3u) << result.out;
        EXPECT_EQ(ReadBack(cells[cells.size() - 2], c.delimiter == ";" ? ',' : '.'),
                  Library(std::vector<float>(5, c.value)).filter[4]);
    }
}

struct ColumnCase {
    std::string name, header, arguments;
    int status;
    std::string chosenOrMessage;  // the name of the column used, or a part of the message
    std::string note;             // on standard error
};

TEST_F(Tool, ChoosesThePriceColumnByClearRules) {
    const ColumnCase cases[] = {
        {"trimmed names", "Date, Open , Close", "--column Open", 0, "Open", ""},
        {"by number", "Date,Open,High,Low,Close", "--column 2", 0, "Open", ""},
        {"a column named 5 wins over the fifth", "Date,5,High,Low,Close", "--column 5", 0, "5", ""},
        {"number beyond the header", "Date,Close", "--column 3", 1, "the header has 2 columns", ""},
        {"duplicate by default", "Date,Close,High,Low,Close", "", 1, "(columns 2 and 5)", ""},
        {"duplicate by name", "Date,Close,High,Low,Close", "--column Close", 1, "(columns 2 and 5)", ""},
        {"duplicate chosen by number", "Date,Close,High,Low,Close", "--column 5", 0, "Close", ""},
        {"Close beside Adj Close", "Date,Adj Close,Close", "", 0, "Close", "using column 3 \"Close\""},
        {"Yahoo stars", "Date,Close*,Adj Close**", "", 0, "Close*", "not \"Adj Close**\""},
        {"only Adj Close", "Date,Adj Close", "", 0, "Adj Close", ""},
        {"Close* is not Close when named", "Date,Close*", "--column Close", 1, "no column \"Close\"", ""},
    };
    for (const ColumnCase &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t columns = SplitOn(c.header, ',').size();
        std::string text = c.header + "\n";
        for (int row = 1; row <= 6; ++row) {
            text += "2024-01-0" + std::to_string(row);
            for (size_t k = 1; k < columns; ++k) text += "," + std::to_string(row * 10 + static_cast<int>(k));
            text += "\n";
        }
        WriteFile(dir_ / "c.csv", text);
        const Result result = Run(c.arguments + " c.csv");
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.status != 0) {
            EXPECT_NE(result.err.find(c.chosenOrMessage), std::string::npos) << result.err;
            continue;
        }
        const std::vector<std::string> names = SplitOn(c.header, ',');
        size_t chosen = 0;
        for (size_t k = 0; k < names.size(); ++k) {
            std::string trimmed = names[k];
            trimmed.erase(0, trimmed.find_first_not_of(' '));
            trimmed.erase(trimmed.find_last_not_of(' ') + 1);
            if (trimmed == c.chosenOrMessage && (c.arguments != "--column 5" || k == 4 || c.chosenOrMessage == "5")) chosen = k;
        }
        const std::vector<std::string> row = SplitOn(LineAt(result.out, 5), ',');
        ASSERT_GT(row.size(), columns) << result.out;
        std::vector<float> prices;
        for (int r = 1; r <= 5; ++r) prices.push_back(static_cast<float>(r * 10 + static_cast<int>(chosen)));
        EXPECT_EQ(std::stof(row[columns]), Library(prices).filter[4]) << c.header;
        if (!c.note.empty()) EXPECT_NE(result.err.find(c.note), std::string::npos) << result.err;
        else EXPECT_EQ(result.err, "");
    }
    const Result empty = Run("--column '' " + Fixture("ohlcv.csv"));
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--column needs a name or a number"), std::string::npos) << empty.err;
}

TEST_F(Tool, ComputesNewestFirstFilesInTimeOrder) {
    const std::string input = ReadFile(kFixtures + "/newest-first.csv");
    const Result result = Run(Fixture("newest-first.csv"));
    ASSERT_EQ(result.status, 0) << result.err;
    ExpectRowsWithValues(input, result.out, ',', '.', 1, Plain, true);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("newest first"), std::string::npos) << result.err;

    // The chart is that of the same rows oldest first, byte for byte.
    const std::vector<std::string> lines = Lines(input);
    std::string oldestFirst = lines[0] + "\n";
    for (size_t i = lines.size() - 1; i >= 1; --i) oldestFirst += lines[i] + "\n";
    WriteFile(dir_ / "oldest-first.csv", oldestFirst);
    ASSERT_EQ(Run("--chart newest.svg " + Fixture("newest-first.csv")).status, 0);
    ASSERT_EQ(Run("--chart oldest.svg oldest-first.csv").status, 0);
    EXPECT_EQ(ReadFile(dir_ / "newest.svg"), ReadFile(dir_ / "oldest.svg"));

    const Result asWritten = Run("--order file " + Fixture("newest-first.csv"));
    ASSERT_EQ(asWritten.status, 0) << asWritten.err;
    ExpectRowsWithValues(input, asWritten.out, ',', '.', 1, Plain, false);

    const Result unordered = Run("--chart u.svg " + Fixture("unordered-dates.csv"));
    ASSERT_EQ(unordered.status, 0) << unordered.err;
    ExpectRowsWithValues(ReadFile(kFixtures + "/unordered-dates.csv"), unordered.out, ',', '.', 1, Plain, false);
    EXPECT_NE(unordered.err.find("not in order"), std::string::npos) << unordered.err;
}

TEST_F(Tool, RefusesPeriodsThatDoNotSmoothAndNumbersThatAreNotDecimal) {
    const ErrorCase cases[] = {
        {"period 3", "--period 3", 2, {"--period 3: too small", "smallest useful value is 4"}},
        {"period 1", "--period 1", 2, {"smallest useful value is 4"}},
        {"high-pass period 2", "--hp-period 2", 2, {"--hp-period 2: too small", "smallest useful value is 3"}},
        {"hexadecimal", "--period 0x10", 2, {"--period 0x10: not a whole number"}},
        {"a word", "--period abc", 2, {"--period abc: not a whole number"}},
        {"fraction", "--hp-period 2.5", 2, {"--hp-period 2.5: not a whole number"}},
        {"too large", "--period 99999999999", 2, {"--period 99999999999: too large"}},
        {"delimiter", "--delimiter ab", 2, {"--delimiter ab"}},
        {"decimal", "--decimal x", 2, {"--decimal x"}},
        {"order", "--order backwards", 2, {"--order"}},
    };
    for (const ErrorCase &c : cases) {
        const Result result = Run(c.arguments + " " + Fixture("ohlcv.csv"));
        ExpectFailure(c, result);
    }
    // Leading zeros are decimal; the smallest useful periods work.
    EXPECT_EQ(Run("--period 010 " + Fixture("ohlcv.csv")).out, Run("--period 10 " + Fixture("ohlcv.csv")).out);
    EXPECT_EQ(Run("--period 4 --hp-period 3 " + Fixture("ohlcv.csv")).status, 0);
}

TEST_F(Tool, WithoutAFileAndATerminalOnStandardInputPrintsTheUsage) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    const int status = Shell("timeout 20 $T < '" + terminal + "' > out 2> err");
    close(master);
    EXPECT_EQ(status, 2);
    EXPECT_NE(ReadFile(dir_ / "err").find("standard input is a terminal"), std::string::npos) << ReadFile(dir_ / "err");
}

bool IsCharacterDevice(const fs::path &path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

TEST_F(Tool, WritesStraightThroughDevicesFifosAndFollowsSymlinks) {
    const std::string expected = Run(Fixture("ohlcv.csv")).out;
    ASSERT_EQ(Shell("mknod null c 1 3 && mknod full c 1 7 && mkfifo fifo"), 0);

    EXPECT_EQ(Shell("$T -o null --chart null-chart.svg $F/ohlcv.csv"), 0);
    EXPECT_TRUE(IsCharacterDevice(dir_ / "null"));
    const Result chartToNull = Run("--chart null " + Fixture("ohlcv.csv"));
    EXPECT_EQ(chartToNull.status, 0) << chartToNull.err;
    EXPECT_EQ(chartToNull.out, expected);
    EXPECT_TRUE(IsCharacterDevice(dir_ / "null"));

    // A device that fails: the error is reported and standard output stays empty.
    const Result full = Run("--chart full " + Fixture("ohlcv.csv"));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, "");
    EXPECT_NE(full.err.find("cannot write full"), std::string::npos) << full.err;
    EXPECT_TRUE(IsCharacterDevice(dir_ / "full"));

    EXPECT_EQ(Shell("timeout 20 cat fifo > from-fifo & timeout 20 $T -o fifo $F/ohlcv.csv; status=$?; wait; exit $status"), 0);
    EXPECT_EQ(ReadFile(dir_ / "from-fifo"), expected);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "fifo")));

    // A link (in the test's directory) to our own standard output: written
    // through that descriptor, the link left as it is.
    fs::create_symlink("/proc/self/fd/1", dir_ / "to-stdout");
    EXPECT_EQ(Shell("$T -o to-stdout $F/ohlcv.csv > captured.csv"), 0);
    EXPECT_EQ(ReadFile(dir_ / "captured.csv"), expected);
    EXPECT_TRUE(fs::is_symlink(dir_ / "to-stdout"));

    WriteFile(dir_ / "real.csv", "old\n");
    fs::create_symlink("real.csv", dir_ / "link.csv");
    fs::create_symlink("made-by-link.csv", dir_ / "dangling.csv");
    EXPECT_EQ(Run("-o link.csv " + Fixture("ohlcv.csv")).status, 0);
    EXPECT_EQ(Run("-o dangling.csv " + Fixture("ohlcv.csv")).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
    EXPECT_EQ(ReadFile(dir_ / "real.csv"), expected);
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.csv"));
    EXPECT_EQ(ReadFile(dir_ / "made-by-link.csv"), expected);
}

TEST_F(Tool, AReplacedFileKeepsItsModeOwnerAndHardLinks) {
    WriteFile(dir_ / "out.csv", "private\n");
    ASSERT_EQ(chmod((dir_ / "out.csv").c_str(), 0600), 0);
    const bool root = geteuid() == 0;
    if (root) ASSERT_EQ(chown((dir_ / "out.csv").c_str(), 4321, 4322), 0);
    fs::create_hard_link(dir_ / "out.csv", dir_ / "twin.csv");
    const Result result = Run("-o out.csv --chart chart.svg " + Fixture("ohlcv.csv"));
    ASSERT_EQ(result.status, 0) << result.err;
    struct stat out, twin;
    ASSERT_EQ(stat((dir_ / "out.csv").c_str(), &out), 0);
    ASSERT_EQ(stat((dir_ / "twin.csv").c_str(), &twin), 0);
    EXPECT_EQ(out.st_mode & 07777, 0600u);
    if (root) EXPECT_EQ(out.st_uid, 4321u);
    if (root) EXPECT_EQ(out.st_gid, 4322u);
    EXPECT_EQ(out.st_ino, twin.st_ino);
    EXPECT_EQ(ReadFile(dir_ / "twin.csv"), Run(Fixture("ohlcv.csv")).out);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"chart.svg", "out.csv", "twin.csv"}));
}

TEST_F(Tool, ChecksEveryTargetBeforeWritingAnything) {
    fs::create_directory(dir_ / "dir");
    WriteFile(dir_ / "e.csv", "precious\n");
    fs::copy_file(kFixtures + "/ohlcv.csv", dir_ / "s.csv");
    fs::create_symlink("e.csv", dir_ / "e-link.csv");
    const ErrorCase cases[] = {
        {"chart onto a directory", "-o e.csv --chart dir s.csv", 2, {"--chart dir: is a directory"}},
        {"chart onto a directory, CSV on standard output", "--chart dir s.csv", 2, {"is a directory"}},
        {"output into a directory", "-o dir/ s.csv", 2, {"-o dir/: names a directory"}},
        {"a missing directory", "-o e.csv --chart none/c.svg s.csv", 2, {"the directory none does not exist"}},
        {"the same file twice", "-o x.csv --chart x.csv s.csv", 2, {"name the same file"}},
        {"the same file through a link", "-o e-link.csv --chart e.csv s.csv", 2, {"name the same file"}},
        {"the chart onto the input", "-o s.csv --chart s.csv s.csv", 2, {"--chart s.csv is the input file"}},
    };
    for (const ErrorCase &c : cases) {
        const Result result = Run(c.arguments);
        ExpectFailure(c, result);
        EXPECT_EQ(ReadFile(dir_ / "e.csv"), "precious\n") << c.name;
        EXPECT_EQ(ReadFile(dir_ / "s.csv"), ReadFile(kFixtures + "/ohlcv.csv")) << c.name;
        EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"dir", "e-link.csv", "e.csv", "s.csv"})) << c.name;
    }
    // -o onto the input is an update in place: the input is read before it is replaced.
    const std::string expected = Run("s.csv").out;
    EXPECT_EQ(Run("-o s.csv s.csv").status, 0);
    EXPECT_EQ(ReadFile(dir_ / "s.csv"), expected);
}

std::string RandomWalkCsv(size_t rows) {
    std::string text = "Date,Close\n";
    float price = 100;
    uint32_t state = 12345;
    for (size_t i = 0; i < rows; ++i) {
        state = state * 1664525u + 1013904223u;
        price += (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
        text += std::to_string(i) + "," + std::to_string(price) + "\n";
    }
    return text;
}

TEST_F(Tool, LeavesNoStagedFileHoweverTheRunEnds) {
    WriteFile(dir_ / "big.csv", RandomWalkCsv(200000));
    // The reader of standard output goes away early: the chart is in place,
    // complete, before standard output is written.
    EXPECT_EQ(Shell("$T --chart p.svg big.csv | head -c 100 > head.txt"), 0);
    EXPECT_EQ(ReadFile(dir_ / "p.svg").substr(0, 5), "<?xml");
    EXPECT_EQ(ReadFile(dir_ / "p.svg").substr(ReadFile(dir_ / "p.svg").size() - 7), "</svg>\n");
    fs::remove(dir_ / "head.txt");
    fs::remove(dir_ / "p.svg");
    // Interrupted at different moments, by different signals.
    int killed = 0;
    for (const char *signal : {"TERM", "INT", "HUP"}) {
        for (int delay = 0; delay < 8; ++delay) {
            const int status =
                Shell("$T -o out.csv --chart out.svg big.csv & pid=$!; sleep 0.0" + std::to_string(delay) +
                      "; kill -" + signal + " $pid; wait $pid");
            killed += status > 128;
            for (const std::string &name : FilesInDir())
                EXPECT_TRUE(name == "big.csv" || name == "out.csv" || name == "out.svg") << name << " after SIG" << signal;
        }
    }
    EXPECT_GT(killed, 0);  // some runs were interrupted, not all finished first
}

TEST_F(Tool, ErrorMessagesNameTheFileLineAndWhatToDo) {
    WriteFile(dir_ / "nul.csv", std::string("Date,Close\n2024-01-02,1\n2024-01-03,1\0002\n", 39));
    WriteFile(dir_ / "cr.csv", "Date,Close\r2024-01-02,1\r2024-01-03,x\r");
    WriteFile(dir_ / "quote.csv", "Date,Close\n2024-01-02,1\n2024-01-03,\"1\n2024-01-04,2\n");
    WriteFile(dir_ / "stray.csv", "Date,Close\n2024-01-02,1\"2\n");
    WriteFile(dir_ / "after.csv", "Date,Close\n2024-01-02,\"1\"2\n");
    WriteFile(dir_ / "utf16-no-bom.csv", std::string("D\0a\0t\0e\0,\0C\0l\0o\0s\0e\0\n\0", 22));
    WriteFile(dir_ / "semicolons.csv", "Date,Close\n2024-01-02;1\n");
    fs::create_directory(dir_ / "folder");
    const ErrorCase cases[] = {
        {"NUL byte in a cell", "nul.csv", 1, {"nul.csv:3:2: column \"Close\": \"1\\x002\" is not a number"}},
        {"CR-only line ends", "cr.csv", 1, {"cr.csv:3:2:", "\"x\" is not a number"}},
        {"unclosed quote", "quote.csv", 1, {"quote.csv:3: a quoted field opened on this line is never closed"}},
        {"stray quote", "stray.csv", 1, {"stray.csv:2:2: a quote inside an unquoted field"}},
        {"text after a quote", "after.csv", 1, {"after.csv:2:2: text after a closing quote"}},
        {"UTF-16 without a byte-order mark", "utf16-no-bom.csv", 1, {"utf16-no-bom.csv:1", "UTF-16"}},
        {"another delimiter in a row", "semicolons.csv", 1, {"semicolons.csv:2: the row has 1 field", "--delimiter"}},
        {"a directory as FILE", "folder", 1, {"cannot read folder: it is a directory"}},
        {"-o into a directory", "-o folder/ " + Fixture("ohlcv.csv"), 2, {"-o folder/: names a directory"}},
    };
    for (const ErrorCase &c : cases) {
        const Result result = Run(c.arguments);
        ExpectFailure(c, result);
    }
    // Out of memory: said so, with what to do.
#ifndef TAVREL_TOOL_SANITIZED  // the sanitizers reserve far more address space than any limit
    if (!kLauncher.empty()) return;  // an emulator needs far more address space than the limit
    WriteFile(dir_ / "big.csv", RandomWalkCsv(1000000));
    const int status = Shell("ulimit -v 20000 && $T big.csv > out.csv 2> err.txt");
    EXPECT_EQ(status, 1);
    EXPECT_NE(ReadFile(dir_ / "err.txt").find("out of memory reading big.csv"), std::string::npos)
        << ReadFile(dir_ / "err.txt");
#endif
}

TEST_F(Tool, StandardInputIsSpooledAndTheSpoolRemoved) {
    fs::create_directory(dir_ / "tmp");
    const std::string expected = Run(Fixture("newest-first.csv")).out;
    EXPECT_EQ(Shell("cat $F/newest-first.csv | TMPDIR=\"$PWD/tmp\" $T --chart c.svg > out.csv 2> err.txt"), 0);
    EXPECT_EQ(ReadFile(dir_ / "out.csv"), expected);
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// Records that cross the reader's buffer, in every shape at once: quoted
// fields holding delimiters, quotes, LF, CR and CRLF, and every kind of line
// end. Shifting the rows a byte at a time puts every shape on the buffer's edge.
TEST_F(Tool, ReadsRecordsOfEveryShapeAcrossItsBuffer) {
    const char *ends[] = {"\n", "\r\n", "\r"};
    const char *notes[] = {"plain", "\"with, comma\"", "\"two\nlines\"", "\"cr\rinside\"", "\"crlf\r\ninside\"",
                           "\"say \"\"hi\"\"\"", "\"\"", ""};
    std::vector<std::string> records, recordEnds;
    std::vector<float> prices;
    for (size_t row = 0; row < 70000; ++row) {
        const float price = static_cast<float>((row * 7919) % 1000) / 8.0f + 1;
        records.push_back(std::string(notes[row % 8]) + "," + ShortestText(price));
        recordEnds.push_back(ends[(row / 8) % 3]);
        prices.push_back(price);
    }
    const Expected values = Library(prices);
    for (size_t shift = 0; shift < 12; ++shift) {
        std::string input = std::string(shift, 'N') + "ote,Close\n";
        std::string expected = std::string(shift, 'N') + "ote,Close,filter,oscillator\n";
        for (size_t row = 0; row < records.size(); ++row) {
            input += records[row] + recordEnds[row];
            expected += records[row];
            expected += row < 4 ? ",," : "," + ShortestText(values.filter[row]) + "," + ShortestText(values.oscillator[row]);
            expected += recordEnds[row];
        }
        WriteFile(dir_ / "shapes.csv", input);
        const Result result = Run("--column Close shapes.csv");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(result.out == expected) << "shifted by " << shift;  // not printed: megabytes
        if (shift == 0) EXPECT_TRUE(Run("--column Close", &input).out == expected);
    }
}

}  // namespace
