// tavrel: runs the median filter and the oscillator over one column of a CSV
// price series and writes the series back with both as two more columns,
// optionally with a chart. Exit status 0 on success, 1 for bad data, 2 for
// bad usage.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>

#include "Chart.h"
#include "CsvTable.h"
#include "Numbers.h"
#include "OutputFile.h"
#include "TavrelFilter.h"

namespace {

struct Options {
    std::string input = "-";
    std::string column;
    int32_t period = 10;
    int32_t highPassPeriod = 48;
    std::string output;
    std::string chart;
};

std::string SourceName(const Options &options) { return options.input == "-" ? "<stdin>" : options.input; }

std::string ReadInput(const Options &options) {
    if (options.input == "-") {
        std::ostringstream text;
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream file(options.input, std::ios::binary);
    if (!file) throw tool::DataError("cannot read " + options.input + ": " + std::strerror(errno));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw tool::DataError("cannot read " + options.input + ": " + std::strerror(errno));
    return text;
}

bool SameIgnoringCase(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The named column: an exact match first, else the only one that matches
// ignoring case.
size_t FindColumn(const tool::CsvTable &table, const std::string &wanted, const std::string &source) {
    const std::vector<std::string> &names = table.header.fields;
    const auto exact = std::find(names.begin(), names.end(), wanted);
    if (exact != names.end()) return static_cast<size_t>(exact - names.begin());
    std::vector<size_t> matches;
    for (size_t i = 0; i < names.size(); ++i)
        if (SameIgnoringCase(names[i], wanted)) matches.push_back(i);
    if (matches.size() == 1) return matches.front();
    std::string list;
    for (const std::string &name : names) list += (list.empty() ? "" : ", ") + std::string("\"") + name + "\"";
    throw tool::DataError(source + ": no column \"" + wanted + "\"" + (matches.size() > 1 ? " (several differ only in case)" : "") +
                          "; the columns are " + list + " (choose one with --column)");
}

const char *WhatIsWrong(const std::string &cell) {
    if (cell.empty()) return "empty";
    return tool::ParseNumber(cell) ? "beyond the range of a single-precision float" : "not a number";
}

std::vector<float> PriceColumn(const tool::CsvTable &table, size_t column, const std::string &source) {
    const std::string &name = table.header.fields[column];
    std::vector<float> prices;
    for (const tool::CsvRecord &row : table.rows) {
        if (row.fields.size() != table.header.fields.size())
            throw tool::DataError(source + ":" + std::to_string(row.line) + ": the row has " +
                                  std::to_string(row.fields.size()) + (row.fields.size() == 1 ? " field" : " fields") +
                                  ", the header " + std::to_string(table.header.fields.size()));
        const std::string &cell = row.fields[column];
        const auto price = tool::ParsePrice(cell);
        if (!price)
            throw tool::DataError(source + ":" + std::to_string(row.line) + ": column \"" + name + "\": \"" + cell +
                                  "\" is " + WhatIsWrong(cell) +
                                  " (every cell of the price column must be a finite number)");
        prices.push_back(*price);
    }
    if (prices.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw tool::DataError(source + ": too many rows");
    return prices;
}

struct Indicators {
    std::vector<float> filter, oscillator;
};

// Both routines, called as any host calls them. Entries 0 to 3 are left to
// the caller; the output leaves their cells empty.
Indicators Compute(const std::vector<float> &prices, const Options &options) {
    Indicators out{std::vector<float>(prices.size()), std::vector<float>(prices.size())};
    const auto n = static_cast<int32_t>(prices.size());
    TavrelFilter(prices.data(), options.period, n, out.filter.data());
    TavrelOscillator(prices.data(), options.period, options.highPassPeriod, n, out.oscillator.data());
    return out;
}

constexpr size_t kFirstWritten = TAVREL_FIRST_WRITTEN;

std::string IndicatorCsv(const tool::CsvTable &table, const Indicators &values) {
    std::string out = table.byteOrderMark ? "\xEF\xBB\xBF" : "";
    std::vector<std::string> fields = table.header.fields;
    fields.insert(fields.end(), {"filter", "oscillator"});
    out += tool::FormatCsvRecord(fields, table.lineEnd);
    for (size_t i = 0; i < table.rows.size(); ++i) {
        fields = table.rows[i].fields;
        const bool written = i >= kFirstWritten;
        fields.push_back(written ? tool::ShortestDecimal(values.filter[i]) : "");
        fields.push_back(written ? tool::ShortestDecimal(values.oscillator[i]) : "");
        out += tool::FormatCsvRecord(fields, table.lineEnd);
    }
    return out;
}

std::string Chart(const tool::CsvTable &table, size_t column, const std::vector<float> &prices,
                  const Indicators &values, const Options &options) {
    std::vector<std::string> firstColumn;
    for (const tool::CsvRecord &row : table.rows) firstColumn.push_back(row.fields[0]);
    const tool::XAxis axis = column == 0 ? tool::RowAxis(prices.size())
                                         : tool::AxisFromColumn(table.header.fields[0], firstColumn);
    const std::string &name = table.header.fields[column];
    const std::string period = std::to_string(options.period), highPass = std::to_string(options.highPassPeriod);
    // The start from zero fades within a few periods; the chart's scales leave it out.
    const size_t settled = kFirstWritten + 3 * static_cast<size_t>(std::max(options.period, options.highPassPeriod));
    const tool::ChartSeries series{
        name + ": median filter (period " + period + ") and oscillator (high-pass period " + highPass + ")",
        name,
        "filter (period " + period + ")",
        "oscillator (periods " + period + " and " + highPass + ")",
        prices,
        values.filter,
        values.oscillator,
        kFirstWritten,
        std::min(prices.size(), settled)};
    return tool::RenderChart(axis, series);
}

void WriteStandardOutput(const std::string &text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw std::runtime_error(std::string("cannot write the output: ") + std::strerror(errno));
}

int Run(const Options &options) {
    const std::string source = SourceName(options);
    const tool::CsvTable table = tool::ParseCsv(ReadInput(options), source);
    const size_t column = FindColumn(table, options.column.empty() ? "Close" : options.column, source);
    const std::vector<float> prices = PriceColumn(table, column, source);
    const Indicators values = Compute(prices, options);
    const std::string csv = IndicatorCsv(table, values);

    // Everything is staged before anything is replaced.
    std::unique_ptr<tool::OutputFile> csvFile, chartFile;
    if (!options.output.empty() && options.output != "-") {
        csvFile = std::make_unique<tool::OutputFile>(options.output);
        csvFile->Stage(csv);
    }
    if (!options.chart.empty()) {
        chartFile = std::make_unique<tool::OutputFile>(options.chart);
        chartFile->Stage(Chart(table, column, prices, values, options));
    }
    if (csvFile) csvFile->Commit(); else WriteStandardOutput(csv);
    if (chartFile) chartFile->Commit();
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    Options options;
    CLI::App app{"Runs the smoothed median filter and the median high-pass oscillator over one column of a\n"
                 "CSV price series and writes the series back with two more columns, filter and oscillator.\n"
                 "The first four rows have those cells empty: each value needs a window of five samples.",
                 "tavrel"};
    app.set_version_flag("--version", "tavrel " TAVREL_VERSION);
    app.add_option("FILE", options.input, "CSV file with a header row; - or nothing for standard input");
    app.add_option("--column", options.column, "price column (default: the column named Close, any case)");
    app.add_option("--period", options.period, "smoothing period in samples (default 10)")
        ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()));
    app.add_option("--hp-period", options.highPassPeriod, "high-pass period of the oscillator in samples (default 48)")
        ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()));
    app.add_option("-o,--output", options.output, "write the CSV here instead of standard output");
    app.add_option("--chart", options.chart, "also draw an SVG chart of the price, filter and oscillator");
    app.footer("Examples:\n"
               "  tavrel prices.csv > indicators.csv\n"
               "  tavrel --column DAX --period 20 -o dax.csv --chart dax.svg data/eu-stock-markets.csv\n"
               "  curl -s https://example.com/quotes.csv | tavrel --hp-period 30 -\n\n"
               "Exit status: 0 on success, 1 for bad input data, 2 for bad usage. With -o or --chart,\n"
               "nothing is written unless the whole run succeeds.\n");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        return app.exit(error) == 0 ? 0 : 2;
    }
    try {
        return Run(options);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        return 1;
    }
}
