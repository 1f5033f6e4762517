// The chart: scales and ticks for any finite data, honest lines in bounded
// memory, the warm-up marked, valid XML for any header; and the tool's
// charts of files with dates and times.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Chart.h"
#include "ContractConstants.h"
#include "ChartModel.h"
#include "DecimatedLine.h"
#include "ScratchDirectory.h"
#include "TavrelFilter.h"
#include "XmlText.h"

namespace fs = std::filesystem;

namespace {

using tool::AxisKind;
using chart::ChartModel;

// The panels' edges in pixels. SVG's y grows downwards, so a top is the smaller number: the price
// panel covers y from 60 to 440, the oscillator's from 480 to 630.
constexpr double kPriceTop = 60, kPriceBottom = 440, kOscTop = 480, kOscBottom = 630;

// Rows numbered from 1, as the tool numbers them.
double RowNumber(size_t row) { return static_cast<double>(row + 1); }

// An aggregate: the cases below fill it by position and leave the rest to the defaults, so the
// order of the fields matters. x turns a row index counted from 0 into the position on the
// horizontal axis, by default the row number.
struct Series {
    std::vector<float> prices;
    AxisKind kind = AxisKind::Rows;
    std::function<double(size_t)> x = RowNumber;
    tool::ChartLabels labels = {"Close: a test chart", "Close", ""};
    int32_t period = 10, highPassPeriod = 48;
};

// The chart of a series, with both routines' values computed as the tool does.
std::string Draw(const Series &series) {
    const auto n = static_cast<int32_t>(series.prices.size());
    // The vectors start as zeros and the routines leave the first four entries alone, so those
    // zeros are no results; the loop below passes NAN for them instead.
    std::vector<float> filter(series.prices.size()), oscillator(series.prices.size());
    TavrelFilter(series.prices.data(), series.period, n, filter.data());
    TavrelOscillator(series.prices.data(), series.period, series.highPassPeriod, n, oscillator.data());
    ChartModel model(series.prices.size(), series.kind, series.period, series.highPassPeriod, false);
    for (size_t i = 0; i < series.prices.size(); ++i) {
        const bool written = i >= TAVREL_FIRST_WRITTEN;
        model.Add(series.x(i), i, series.prices[i], written ? filter[i] : NAN, written ? oscillator[i] : NAN);
    }
    model.Finish();
    std::ostringstream svg;
    tool::WriteChartSvg(svg, model, series.labels);
    return svg.str();
}

std::vector<float> Constant(float value, size_t rows = 300) { return std::vector<float>(rows, value); }

// Dividing by rows - 1 lets the last price reach the far end: Ramp(1, 2, 6) gives 1, 1.2, 1.4,
// 1.6, 1.8, 2. It needs at least two rows, as a single one would give 0 / 0.
std::vector<float> Ramp(float from, float to, size_t rows = 300) {
    std::vector<float> prices;
    for (size_t i = 0; i < rows; ++i)
        prices.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(rows - 1));
    return prices;
}

// Finds polylines by their order in the document: 0 is the price, 2 the oscillator. A chart with
// too few polylines gives an empty list, not a failure, so callers check the size.
std::vector<std::pair<double, double>> PolylinePoints(const std::string &svg, size_t which) {
    size_t at = 0;
    for (size_t i = 0; i <= which; ++i) {
        at = svg.find("<polyline", at);
        if (at == std::string::npos) return {};
        if (i < which) ++at;
    }
    const size_t from = svg.find("points=\"", at) + 8;
    std::istringstream text(svg.substr(from, svg.find('"', from) - from));
    std::vector<std::pair<double, double>> points;
    double x, y;
    char comma;
    while (text >> x >> comma >> y) points.emplace_back(x, y);
    return points;
}

// The labels of the price axis, top to bottom... as written, bottom first.
std::vector<std::string> PriceAxisLabels(const std::string &svg) {
    std::vector<std::string> labels;
    const std::regex label(R"re(<text x="82.0" y="([-0-9.]+)" text-anchor="end" dy="4">([^<]*)</text>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it) {
        const double y = std::stod((*it)[1]);
        if (y >= kPriceTop && y <= kPriceBottom) labels.push_back((*it)[2]);
    }
    return labels;
}

// The contents of each text element as they stand in the document, entities still escaped, so a
// wanted label with an ampersand would have to be given escaped too.
std::vector<std::string> Texts(const std::string &svg) {
    std::vector<std::string> texts;
    const std::regex text(R"re(<text[^>]*>([^<]*)</text>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it)
        texts.push_back((*it)[1]);
    return texts;
}

// Whole labels only: "warm-up" is not found in a chart that says just "warm-up: all of it".
bool Contains(const std::vector<std::string> &texts, const std::string &wanted) {
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

// Every coordinate and size in the document, as written.
std::vector<std::string> Coordinates(const std::string &svg) {
    std::vector<std::string> numbers;
    // The leading space keeps names that merely end in a listed one, such as stroke-width, from
    // matching, and the excluded percent sign passes over relative sizes such as 100%.
    const std::regex attribute(R"re( (?:x|y|x1|x2|y1|y2|width|height)="([^"%]*)")re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), attribute); it != std::sregex_iterator(); ++it)
        numbers.push_back((*it)[1]);
    for (size_t i = 0; i < 3; ++i)
        for (const auto &[x, y] : PolylinePoints(svg, i))
            numbers.insert(numbers.end(), {std::to_string(x), std::to_string(y)});
    return numbers;
}

// Charts are checked by programs run through the shell, so both must be on the path: a command
// that is not found also exits nonzero and counts as a rejection.
class Chart : public ScratchDirectoryTest {
protected:
    // What xmllint and rsvg-convert say of the document; empty when both accept it.
    std::string Rejections(const std::string &svg) {
        const fs::path file = dir_ / "chart.svg";
        WriteFile(file, svg);
        std::string rejections;
        const std::string quiet = " >'" + (dir_ / "log").string() + "' 2>&1";
        if (std::system(("xmllint --noout '" + file.string() + "'" + quiet).c_str()) != 0)
            rejections += "xmllint: " + ReadFile(dir_ / "log");
        if (std::system(
                ("rsvg-convert -o '" + (dir_ / "chart.png").string() + "' '" + file.string() + "'" + quiet).c_str()) !=
            0)
            rejections += "rsvg-convert: " + ReadFile(dir_ / "log");
        return rejections;
    }
};

// Each case is drawn from start to end and judged on the written SVG alone: finite coordinates, 3
// to 20 distinct price labels of at most 11 characters, one point per row and a document both
// programs accept.
TEST_F(Chart, EveryScaleIsFiniteWithAFewDistinctShortLabelsForAnyFiniteColumn) {
    std::vector<float> alternating;
    for (int i = 0; i < 300; ++i) alternating.push_back(i % 2 ? FLT_MAX : -FLT_MAX);
    struct Case {
        const char *name;
        Series series;
    };
    // Hard for a scale in different ways: constants have no span at all; the narrow huge ramp
    // covers 1e10 at 5e15, only some 19 steps of a float, so short labels must still tell its
    // ticks apart; and the numbers axis spans twice DBL_MAX, which overflows a double to infinity.
    const Case cases[] = {
        {"constant 100", {Constant(100)}},
        {"constant 0", {Constant(0)}},
        {"constant 5e15", {Constant(5e15f)}},
        {"constant 1e16", {Constant(1e16f)}},
        {"constant 3e38", {Constant(3e38f)}},
        {"constant largest", {Constant(FLT_MAX)}},
        {"constant -largest", {Constant(-FLT_MAX)}},
        {"constant 1e-30", {Constant(1e-30f)}},
        {"constant subnormal", {Constant(1e-44f)}},
        {"tiny ramp", {Ramp(1e-30f, 2e-30f)}},
        {"negative ramp", {Ramp(-500, -100)}},
        {"huge ramp", {Ramp(1e20f, 2e20f)}},
        {"narrow huge ramp", {Ramp(5e15f, 5.00001e15f)}},
        {"largest both signs", {alternating}},
        {"numbers axis to the largest double",
         {Ramp(1, 2), AxisKind::Numbers, [](size_t i) { return i == 0     ? -DBL_MAX
                                                               : i == 299 ? DBL_MAX
                                                                          : 0.0; }}},
        {"time axis of a century", {Ramp(1, 2), AxisKind::Time, [](size_t i) { return 1e9 * static_cast<double>(i); }}},
    };
    for (const Case &c : cases) {
        const std::string svg = Draw(c.series);
        for (const std::string &number : Coordinates(svg)) {
            char *end;
            // strtod also reads nan and inf as numbers, so finiteness is tested apart from the end
            // of the text. The bound is looser than the drawing area: points may lie outside a
            // panel, but not arbitrarily far.
            const double value = std::strtod(number.c_str(), &end);
            ASSERT_TRUE(*end == '\0' && std::isfinite(value) && std::abs(value) < 2e6) << c.name << ": " << number;
        }
        const std::vector<std::string> labels = PriceAxisLabels(svg);
        EXPECT_GE(labels.size(), 3u) << c.name;
        EXPECT_LE(labels.size(), 20u) << c.name;
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size())
            << c.name << ": " << labels.front();
        for (const std::string &label : labels) EXPECT_LE(label.size(), 11u) << c.name << ": " << label;
        // 300 rows are few enough to be drawn without thinning, one point for each row.
        EXPECT_EQ(PolylinePoints(svg, 0).size(), 300u) << c.name;
        EXPECT_EQ(Rejections(svg), "") << c.name;
    }
}

TEST_F(Chart, RowsAreCountedInWholeNumbers) {
    const std::regex tick(R"re(<text x="[-0-9.]+" y="648.0" text-anchor="middle">([^<]*)</text>)re");
    const std::string svg = Draw({Ramp(1, 2, 6)});
    std::vector<std::string> labels;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick); it != std::sregex_iterator(); ++it)
        labels.push_back((*it)[1]);
    // With six rows, a step below 1 would give labels such as 1.5 that name no row.
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(Chart, AShortSeriesHasItsWholeOscillatorInThePanel) {
    Series series{Ramp(100, 160, 60)};
    for (size_t i = 0; i < 60; i += 7) series.prices[i] -= 25;  // dips, for swings both ways
    const std::string svg = Draw(series);
    const auto oscillator = PolylinePoints(svg, 2);
    ASSERT_EQ(oscillator.size(), 56u);
    for (const auto &[x, y] : oscillator) {
        EXPECT_GE(y, kOscTop) << x;
        EXPECT_LE(y, kOscBottom) << x;
    }
    const auto price = PolylinePoints(svg, 0);  // the price too, always
    for (const auto &[x, y] : price) EXPECT_TRUE(y >= kPriceTop && y <= kPriceBottom) << x << "," << y;
}

// At the settling span exactly (148 rows for periods 10 and 48) every row is
// warm-up, so the oscillator is scaled from all of it and fills its panel;
// one row more and only the settled rows scale it.
TEST_F(Chart, AtTheSettlingSpanTheWholeOscillatorIsInThePanel) {
    // For periods 10 and 48 the span is 4 + 3 * 48 = 148, the number spelled out in the expected
    // text.
    const size_t span = static_cast<size_t>(TavrelSettlingSpan(10, 48));
    for (size_t rows : {span, span + 1}) {
        Series series{Ramp(100, 160, rows)};
        for (size_t i = 0; i < rows; i += 7) series.prices[i] -= 25;
        const std::string svg = Draw(series);
        EXPECT_EQ(Contains(Texts(svg), "warm-up: all of it (the lines settle after 148 rows)"), rows == span) << rows;
        if (rows != span) continue;
        const auto oscillator = PolylinePoints(svg, 2);
        ASSERT_FALSE(oscillator.empty());
        double top = kOscBottom, bottom = kOscTop;
        for (const auto &[x, y] : oscillator) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        EXPECT_GE(top, kOscTop);
        EXPECT_LE(bottom, kOscBottom);
        EXPECT_GT(bottom - top, (kOscBottom - kOscTop) / 2) << "the swings fill the panel";
    }
}

TEST_F(Chart, TheWarmUpIsShadedAndNamed) {
    const std::regex shade(R"re(<rect class="warm-up" x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)")re");
    auto shades = [&](const std::string &svg) {
        std::vector<std::vector<double>> found;
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), shade); it != std::sregex_iterator(); ++it)
            found.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
        return found;
    };
    // 1000 rows, settled after 4 + 3 * 48 = 148: rows 1 to 149 of 1000 on a 1080-pixel axis.
    const std::string long_ = Draw({Ramp(100, 200, 1000)});
    const auto longShades = shades(long_);
    ASSERT_EQ(longShades.size(), 2u);
    for (const auto &s : longShades) {
        EXPECT_EQ(s[0], 90);
        // 148 / 999 * 1080 is 160 pixels: 1000 rows have 999 gaps between them, and row 149 lies
        // 148 gaps from the left edge at 90. The 0.06 allows for a coordinate rounded to one
        // decimal.
        EXPECT_NEAR(s[2], 148.0 / 999 * 1080, 0.06);
    }
    EXPECT_EQ(longShades[0][1], kPriceTop);
    EXPECT_EQ(longShades[1][1], kOscTop);
    EXPECT_TRUE(Contains(Texts(long_), "warm-up"));

    const std::string short_ = Draw({Ramp(100, 200, 100)});  // all of it
    // 100 rows end before the span of 148 does, so the shade stops at the right edge and covers
    // the whole 1080 pixels.
    for (const auto &s : shades(short_)) EXPECT_NEAR(s[2], 1080, 0.06);
    EXPECT_TRUE(Contains(Texts(short_), "warm-up: all of it (the lines settle after 148 rows)"));
}

// The rows the chart needs and shades are the ones every binding reads from the shared data file.
TEST_F(Chart, DrawsFromTheFirstWrittenRowAndShadesTheSharedSettlingSpan) {
    const golden::ContractConstants constants = golden::ReadContractConstants(TAVREL_GOLDEN_CONSTANTS);
    // firstWritten is an index from 0, so a chart needs one row more than its value: with 4, four
    // rows have nothing to draw and five have.
    const auto first = static_cast<size_t>(constants.firstWritten);
    EXPECT_FALSE(ChartModel::HasSomethingToDraw(first));
    EXPECT_TRUE(ChartModel::HasSomethingToDraw(first + 1));
    for (const golden::SettlingSpan &span : constants.settlingSpans) {
        // The shortest series that can be drawn lies wholly within the warm-up, so the text that
        // names the span is expected for each pair of periods.
        Series series{Ramp(100, 200, first + 1)};
        series.period = span.period;
        series.highPassPeriod = span.highPassPeriod;
        EXPECT_TRUE(Contains(Texts(Draw(series)),
                             "warm-up: all of it (the lines settle after " + std::to_string(span.rows) + " rows)"))
            << "periods " << span.period << " and " << span.highPassPeriod;
    }
}

TEST_F(Chart, LegendsSitAboveThePanelsClearOfTheLines) {
    const std::string svg = Draw({Ramp(100, 200, 400)});
    // The pattern takes the whole text, so the title, which only begins with Close, is not
    // counted.
    const std::regex legend(
        R"re(<text x="[-0-9.]+" y="([-0-9.]+)">(Close|filter \(period 10\)|oscillator \(periods 10 and 48\))</text>)re");
    size_t found = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), legend); it != std::sregex_iterator(); ++it, ++found) {
        const double y = std::stod((*it)[1]);
        EXPECT_TRUE(y < kPriceTop || (y > kPriceBottom && y < kOscTop)) << (*it)[2] << " at " << y;
    }
    EXPECT_EQ(found, 3u);
}

TEST_F(Chart, AnyHeaderGivesValidXml) {
    const std::string hostile[] = {
        "Schlu\xDF",                       // Windows-1252
        std::string("Clo\0se", 6),         // a NUL
        "\x01\x1B[31mred\x7F\x85",         // control characters, C0, DEL and C1
        "\xC0\xAF \xED\xA0\x80 \xF5\x80",  // overlong, a surrogate, beyond Unicode
        "\xEF\xBF\xBE \xE2\x82",           // U+FFFE, a cut sequence
        "]]> <script>&amp;\"'</title>",
        std::string(5000, 'A'),
        "tab\there\r\nline",
    };
    for (const std::string &text : hostile) {
        Series series{Ramp(100, 200, 50)};
        series.labels = {text + ": title", text, text};
        series.kind = AxisKind::Numbers;
        const std::string svg = Draw(series);
        EXPECT_EQ(Rejections(svg), "") << text;
        // The length 6 keeps the NUL among the characters sought; none of the six may be left in
        // the document.
        EXPECT_EQ(svg.find_first_of(std::string("\x01\x1B\x7F\t\r\0", 6)), std::string::npos) << text;
        EXPECT_LT(svg.size(), 20000u) << "a long name is cut";
    }
}

TEST(ChartText, EscapedAndReplaced) {
    struct Case {
        std::string in;
        size_t longest;
        std::string out;
    };
    // Each byte that is not part of valid UTF-8 becomes its own U+FFFD, EF BF BD: C0 AF F8 gives
    // three. Tabs and newlines become spaces, while the control character 01 is replaced. The
    // limit cuts abcdef at three characters and adds the ellipsis E2 80 A6 on top of them, but
    // text of exactly that length stays whole.
    const Case cases[] = {
        {"a<b>&\"c'", 100, "a&lt;b&gt;&amp;&quot;c&apos;"},
        {"Schlu\xDF", 100, "Schlu\xEF\xBF\xBD"},
        {"Schlu\xC3\x9F", 100, "Schlu\xC3\x9F"},
        {"\x01x", 100, "\xEF\xBF\xBDx"},
        {"\x93quoted\x94", 100, "\xEF\xBF\xBDquoted\xEF\xBF\xBD"},  // Windows-1252 quotes
        {"\xC0\xAF\xF8", 100, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a\tb\nc", 100, "a b c"},
        {"\xF0\x9F\x93\x88", 100, "\xF0\x9F\x93\x88"},  // a chart emoji, four bytes
        {"abcdef", 3, "abc\xE2\x80\xA6"},
        {"abc", 3, "abc"},
    };
    for (const Case &c : cases) EXPECT_EQ(tool::XmlText(c.in, c.longest), c.out) << c.in;
}

TEST_F(Chart, FewerThanFiveRowsSayThereIsNothingToDraw) {
    for (size_t rows = 0; rows <= 5; ++rows) EXPECT_EQ(ChartModel::HasSomethingToDraw(rows), rows == 5) << rows;
    // Starts at 2 because Ramp needs two rows.
    for (size_t rows = 2; rows <= 5; ++rows) {
        const std::string svg = Draw({Ramp(1, 2, rows)});
        EXPECT_EQ(svg.find("Nothing to draw") != std::string::npos, rows < 5) << rows;
        EXPECT_EQ(svg.find("<polyline") == std::string::npos, rows < 5) << rows;
        EXPECT_EQ(Rejections(svg), "");
    }
    ChartModel empty(0, AxisKind::Rows, 10, 48, false);
    empty.Finish();
    std::ostringstream svg;
    tool::WriteChartSvg(svg, empty, {"Close: nothing", "Close"});
    EXPECT_NE(svg.str().find("Nothing to draw: the file has no data rows, and a chart needs at least 5."),
              std::string::npos);
    EXPECT_EQ(Rejections(svg.str()), "");
}

// A price that spikes to 110 and dips to 90 every seven rows must be drawn as
// a band from 90 to 110 all along, not as a few points or a slow sawtooth,
// whether or not the row count was known.
TEST_F(Chart, ManyRowsAreDrawnAsTheirEnvelopeInBoundedSize) {
    constexpr size_t kRows = 100000;
    // Once with the true count and once with 1000, a hundredth of it, so that the model gets far
    // more rows than it was told to expect.
    for (const size_t announced : {kRows, kRows / 100}) {
        ChartModel model(announced, AxisKind::Rows, 10, 48, false);
        for (size_t i = 0; i < kRows; ++i)
            model.Add(RowNumber(i), i, i % 7 == 3 ? 110.0f : i % 7 == 5 ? 90.0f : 100.0f, NAN, NAN);
        model.Finish();
        std::ostringstream out;
        tool::WriteChartSvg(out, model, {"swings", "Close"});
        const auto points = PolylinePoints(out.str(), 0);
        EXPECT_GT(points.size(), 2000u) << announced;
        // At most four points for each of 2048 buckets, 8192 in all, for 100000 rows.
        EXPECT_LE(points.size(), 4u * 2048) << announced;
        // 90 and 110 on the price panel from 60 to 440, whose scale runs from 89 to 111.
        const double y110 = 440 - 21.0 / 22 * 380, y90 = 440 - 1.0 / 22 * 380;
        std::vector<int> low(108), high(108);  // in 10-pixel columns
        for (const auto &[x, y] : points) {
            // The axis runs from x 90 over 1080 pixels, so x 90 falls in column 0 and the right
            // edge, 1170, would give column 108; the minimum puts it in the last, 107.
            const auto column = std::min<size_t>(107, static_cast<size_t>((x - 90) / 10));
            if (std::abs(y - y90) < 0.06) ++low[column];
            if (std::abs(y - y110) < 0.06) ++high[column];
        }
        // Each column stands for about 926 rows, or 132 rounds of the seven-row pattern, so both
        // extremes occur in it and a column without one has lost part of the band.
        for (size_t column = 0; column < 108; ++column) {
            EXPECT_GT(low[column], 0) << announced << " at column " << column;
            EXPECT_GT(high[column], 0) << announced << " at column " << column;
        }
        EXPECT_EQ(Rejections(out.str()), "");
    }
}

// Two buckets of two rows merged into one of four, when more rows come than
// announced: the merged bucket ends at the later bucket's last row.
TEST(DecimatedLine, AMergedBucketKeepsTheLaterLastPoint) {
    // Four rows are announced for two buckets, so each starts two rows wide and the eight rows
    // that come force a merge.
    chart::DecimatedLine line(4, 2);
    // In each group of four, the first, lowest, highest and last values sit in four different
    // rows, so a bucket that keeps them gives back all four. If a merge kept the earlier bucket's
    // last point, row 3 or 7 would be missing.
    const double y[] = {5, 0, 10, 6, 5, 0, 10, 6};
    for (uint64_t row = 0; row < 8; ++row) line.Add({row, static_cast<double>(row), y[row]});
    std::vector<uint64_t> rows;
    std::vector<double> ys;
    for (const auto &point : line.Points()) rows.push_back(point.row), ys.push_back(point.y);
    EXPECT_EQ(rows, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ys, (std::vector<double>{5, 0, 10, 6, 5, 0, 10, 6}));
}

// The tool itself, on fixtures.
class ChartOfTheTool : public Chart {
protected:
    struct Run {
        int status;
        std::string err, svg;
    };
    // Runs in the scratch directory, so relative names in the arguments and the outputs are
    // resolved there. The arguments pass through the shell as they are, which leaves quoting to
    // the caller and lets it use substitutions; a run over 20 seconds is ended by timeout, which
    // then exits with 124.
    Run Tool(const std::string &arguments) {
        const std::string command = "cd '" + dir_.string() +
                                    "' && timeout 20 " TAVREL_TOOL_LAUNCHER " '" TAVREL_TOOL_PATH "' " + arguments +
                                    " -o out.csv --chart chart.svg 2>err";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir_ / "err"), ReadFile(dir_ / "chart.svg")};
    }
    static std::string Fixture(const std::string &name) { return "'" TAVREL_TOOL_FIXTURES "/" + name + "'"; }
};

TEST_F(ChartOfTheTool, IntradayBarsAreDrawnEachAtItsTime) {
    const Run run = Tool(Fixture("intraday.csv"));  // 3 days of 40 ten-minute bars
    ASSERT_EQ(run.status, 0) << run.err;
    const auto price = PolylinePoints(run.svg, 0);
    ASSERT_EQ(price.size(), 120u);
    // 120 bars leave 119 equal gaps on 1080 pixels, about 9.08 each. Both ends of a gap may be off
    // by 0.05 from rounding to one decimal, hence 0.11.
    for (size_t i = 1; i < price.size(); ++i)  // evenly, the nights left out
        EXPECT_NEAR(price[i].first - price[i - 1].first, 1080.0 / 119, 0.11) << i;
    const std::vector<std::string> texts = Texts(run.svg);
    for (const char *label :
         {"10:00", "12:00", "09:00", "2024-03-13", "2024-03-14", "Datetime (hours without bars left out)"})
        EXPECT_TRUE(Contains(texts, label)) << label;
}

TEST_F(ChartOfTheTool, CompactAndDottedDatesAreDrawnOnACalendar) {
    struct Case {
        const char *fixture, *arguments;
        size_t rows;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"yyyymmdd.csv", "", 90, {"Nov 15", "Dec 1", "Jan 1", "2023", "2024", "date"}},
        {"dd-mm-yyyy.csv", "--column Schluss", 70, {"Jan 15", "Feb 1", "2024", "Datum"}},
    };
    for (const Case &c : cases) {
        const Run run = Tool(std::string(c.arguments) + " " + Fixture(c.fixture));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(PolylinePoints(run.svg, 0).size(), c.rows) << c.fixture;
        const std::vector<std::string> texts = Texts(run.svg);
        for (const std::string &label : c.labels) EXPECT_TRUE(Contains(texts, label)) << c.fixture << ": " << label;
        // A compact date such as 20231115 as a label would mean that the dates were drawn as plain
        // numbers.
        for (const std::string &text : texts) EXPECT_FALSE(std::regex_match(text, std::regex("20[0-9]{6}"))) << text;
    }
}

TEST_F(ChartOfTheTool, HugeConstantsAndAHostileHeaderGiveAValidChart) {
    for (const char *value : {"5e15", "1e16", "3e38"}) {
        std::string file = "Date,Schlu\xDF\x01\n";
        for (int day = 1; day <= 28; ++day)
            file += "2024-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "," + value + "\n";
        WriteFile(dir_ / "in.csv", file);
        // The shell's printf turns the octal 337 and 001 into the bytes DF and 01, which make the
        // same column name as in the header; the doubled backslashes leave one each for printf.
        const Run run = Tool("--column \"$(printf 'Schlu\\337\\001')\" in.csv");
        ASSERT_EQ(run.status, 0) << value << ": " << run.err;
        EXPECT_EQ(run.svg.find("nan"), std::string::npos) << value;
        EXPECT_EQ(Rejections(run.svg), "") << value;
    }
}

TEST_F(ChartOfTheTool, FewerThanFiveRowsSayThereIsNothingToDraw) {
    // A header without rows, then three rows: both are too few, yet the exit status stays 0, with
    // the note on standard error and in a chart that is still written.
    for (const char *rows : {"", "2024-01-02,1\n2024-01-03,2\n2024-01-04,3\n"}) {
        WriteFile(dir_ / "in.csv", std::string("Date,Close\n") + rows);
        const Run run = Tool("in.csv");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("nothing to draw"), std::string::npos) << run.err;
        EXPECT_NE(run.svg.find("Nothing to draw"), std::string::npos);
        EXPECT_EQ(Rejections(run.svg), "");
    }
}

}  // namespace
