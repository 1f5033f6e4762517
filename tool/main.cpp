// tavrel: runs the median filter and the oscillator over one column of a CSV
// price series and writes the series back with both as two more columns,
// optionally with a chart. Exit status 0 on success, 1 for bad data, 2 for
// bad usage.
//
// The input is read twice, as a stream: once for the prices, once to write
// each row back with its two cells. Only the prices and results stay in
// memory (12 bytes a row); standard input is spooled to a temporary file.
#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <sstream>

#include "Chart.h"
#include "CsvReader.h"
#include "CsvWriter.h"
#include "Errors.h"
#include "Indicators.h"
#include "InputFile.h"
#include "Layout.h"
#include "Numbers.h"
#include "OutputFile.h"
#include "Progress.h"
#include "Signals.h"
#include "TavrelFilter.h"
#include "Targets.h"
#include "Timestamps.h"

namespace {

using tool::DataError;
using tool::UsageError;

constexpr int32_t kSmallestPeriod = 4;          // below, the smoothing coefficient leaves (0, 1]
constexpr int32_t kSmallestHighPassPeriod = 3;  // likewise for the high-pass coefficient
constexpr size_t kCheckpointRows = 4096;

struct Options {
    std::string input;
    std::string column;
    std::string period = "10", highPassPeriod = "48";
    std::string output, chart;
    std::string delimiter, decimal;
    std::string order = "time";
};

struct Settings {
    int32_t period = 10, highPassPeriod = 48;
    std::optional<char> delimiter, decimal;
};

int32_t PeriodOption(const std::string &name, const std::string &text, int32_t smallest, const char *why) {
    int32_t value = 0;
    switch (tool::ParseWholeNumber(text, value)) {
        case tool::WholeNumberProblem::NotWhole:
            throw UsageError(name + " " + text + ": not a whole number (write it in decimal digits, for example " +
                             name + " 10)");
        case tool::WholeNumberProblem::TooLarge:
            throw UsageError(name + " " + text + ": too large (at most " +
                             std::to_string(std::numeric_limits<int32_t>::max()) + ")");
        case tool::WholeNumberProblem::None: break;
    }
    if (value < smallest)
        throw UsageError(name + " " + text + ": too small; " + why + ", so the smallest useful value is " +
                         std::to_string(smallest));
    return value;
}

std::optional<char> DelimiterOption(const std::string &text) {
    if (text.empty()) return std::nullopt;
    if (text == "tab" || text == "\\t") return '\t';
    if (text.size() == 1 && text != "\"" && text != "\r" && text != "\n") return text[0];
    throw UsageError("--delimiter " + text + ": give one character (, ; | or tab)");
}

std::optional<char> DecimalOption(const std::string &text) {
    if (text.empty()) return std::nullopt;
    if (text == "." || text == ",") return text[0];
    throw UsageError("--decimal " + text + ": give . or ,");
}

std::string WhatIsWrong(tool::NumberProblem problem) {
    switch (problem) {
        case tool::NumberProblem::Empty: return "empty";
        case tool::NumberProblem::OutOfRange: return "beyond the range of a single-precision float";
        default: return "not a number";
    }
}

// What the first pass learns.
struct Series {
    std::vector<float> prices;
    std::vector<tool::Position> checkpoints;  // every kCheckpointRows-th row
    tool::TimestampColumn times;
    bool numbersRise = true;
};

std::string RaggedRow(const std::string &source, const tool::Record &record, size_t fields, const tool::Layout &layout) {
    const char *name = layout.delimiter == '\t' ? "tab" : nullptr;
    const std::string delimiter = name ? name : std::string(1, layout.delimiter);
    return source + ":" + std::to_string(record.line) + ": the row has " + std::to_string(fields) +
           (fields == 1 ? " field" : " fields") + ", the header " + std::to_string(layout.names.size()) +
           " (fields are separated by '" + delimiter + "'; quote a field that holds one, or set --delimiter)";
}

Series ReadSeries(const tool::InputFile &input, const tool::Layout &layout, tool::Progress &progress) {
    const std::string &source = input.Name();
    tool::RecordReader reader(input.Descriptor(), source, layout.rows, layout.delimiter);
    tool::Record record;
    std::vector<std::string_view> fields;
    std::string scratch;
    Series series;
    double lastNumber = -std::numeric_limits<double>::infinity();
    const bool learnFirstColumn = layout.column != 0;
    while (reader.Next(record)) {
        if (record.text.empty()) continue;
        const size_t row = series.prices.size();
        if (row % kCheckpointRows == 0) {
            series.checkpoints.push_back({record.offset, record.line});
            progress.Update(reader.BytesRead() - layout.rows.offset, row);
        }
        tool::SplitFields(record, layout.delimiter, source, fields, scratch);
        if (fields.size() != layout.names.size()) throw DataError(RaggedRow(source, record, fields.size(), layout));
        float price = 0;
        const tool::NumberProblem problem = tool::ParsePrice(fields[layout.column], layout.notation, price);
        if (problem != tool::NumberProblem::None)
            throw DataError(source + ":" + std::to_string(record.line) + ":" + std::to_string(layout.column + 1) +
                            ": column \"" + layout.names[layout.column] + "\": \"" +
                            tool::Printable(fields[layout.column]) + "\" is " + WhatIsWrong(problem) +
                            " (every cell of the price column must be a finite number, with '" +
                            std::string(1, layout.notation.decimal) + "' as the decimal mark; see --decimal)");
        series.prices.push_back(price);
        if (learnFirstColumn) {
            series.times.Learn(fields[0]);
            if (series.numbersRise) {
                const auto number = tool::ParseNumber(fields[0], layout.notation);
                series.numbersRise = number && *number >= lastNumber;
                if (number) lastNumber = *number;
            }
        }
    }
    if (series.prices.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw DataError(source + ": too many rows (at most " + std::to_string(std::numeric_limits<int32_t>::max()) +
                        "); split the file");
    return series;
}

struct Plan {
    tool::AxisKind axis = tool::AxisKind::Rows;
    bool reversed = false;          // compute from the file's last row to its first
    bool timeRunsBackwards = false; // the file lists the newest row first
};

Plan PlanOrder(const Series &series, const tool::Layout &layout, const std::string &order, const std::string &source) {
    Plan plan;
    if (layout.column == 0 || series.prices.empty()) return plan;
    const std::string dates = "the dates in \"" + layout.names[0] + "\"";
    if (series.times.IsTime()) {
        switch (series.times.Order()) {
            case tool::TimeOrder::Ascending:
                plan.axis = tool::AxisKind::Time;
                break;
            case tool::TimeOrder::Descending:
                plan.axis = tool::AxisKind::Time;
                plan.timeRunsBackwards = true;
                plan.reversed = order != "file";
                std::fprintf(stderr, "tavrel: %s: %s run newest first; %s\n", source.c_str(), dates.c_str(),
                             plan.reversed ? "computed from the oldest row on, each value written on its own row "
                                             "(--order file computes in file order)"
                                           : "computed in file order, as --order file asks");
                break;
            case tool::TimeOrder::Neither:
                std::fprintf(stderr,
                             "tavrel: %s: %s are not in order (neither rising nor falling throughout); computed in "
                             "file order, charted by row number\n",
                             source.c_str(), dates.c_str());
                break;
        }
    } else if (series.numbersRise) {
        plan.axis = tool::AxisKind::Numbers;
    }
    return plan;
}

// The chart, fed in time order: backwards through the file, a checkpoint's
// block at a time, when the file lists the newest row first.
std::string Chart(const tool::InputFile &input, const tool::Layout &layout, const Series &series, const tool::Indicators &values,
                  const Plan &plan, const Settings &settings, tool::Progress &progress) {
    const size_t n = series.prices.size();
    const std::string &name = layout.names[layout.column];
    const std::string period = std::to_string(settings.period), highPass = std::to_string(settings.highPassPeriod);
    tool::ChartLabels labels{
        name + ": median filter (period " + period + ") and oscillator (high-pass period " + highPass + ")", name,
        plan.axis == tool::AxisKind::Rows ? "" : layout.names[0]};
    tool::ChartBuilder chart(n, plan.axis, labels, settings.period, settings.highPassPeriod);
    const float none = std::numeric_limits<float>::quiet_NaN();
    auto add = [&](double x, size_t row) {
        const size_t at = values.IndexOfRow(row);
        const bool written = tool::Indicators::IsWritten(at);
        chart.Add(x, series.prices[row], written ? values.filter[at] : none, written ? values.oscillator[at] : none);
    };
    if (plan.axis == tool::AxisKind::Rows) {
        for (size_t row = 0; row < n; ++row) add(static_cast<double>(row + 1), row);
    } else {
        std::vector<double> block;
        std::vector<std::string_view> fields;
        std::string scratch;
        const size_t blocks = series.checkpoints.size();
        for (size_t k = 0; k < blocks; ++k) {
            const size_t b = plan.timeRunsBackwards ? blocks - 1 - k : k;
            tool::RecordReader reader(input.Descriptor(), input.Name(), series.checkpoints[b], layout.delimiter);
            tool::Record record;
            block.clear();
            while (block.size() < kCheckpointRows && b * kCheckpointRows + block.size() < n && reader.Next(record)) {
                if (record.text.empty()) continue;
                tool::SplitFields(record, layout.delimiter, input.Name(), fields, scratch);
                // Times are drawn on the file's own clock.
                const auto number = plan.axis == tool::AxisKind::Time ? std::optional<double>()
                                                                      : tool::ParseNumber(fields[0], layout.notation);
                if (plan.axis != tool::AxisKind::Time && !number) throw input.Changed();
                block.push_back(plan.axis == tool::AxisKind::Time
                                    ? series.times.Seconds(fields[0]) + series.times.WrittenOffset()
                                    : *number);
            }
            for (size_t i = 0; i < block.size(); ++i) {
                const size_t j = plan.timeRunsBackwards ? block.size() - 1 - i : i;
                add(block[j], b * kCheckpointRows + j);
            }
            progress.Update(input.Size() * (k + 1) / blocks, (k + 1) * kCheckpointRows);
        }
    }
    if (!tool::ChartBuilder::HasSomethingToDraw(n))
        std::fprintf(stderr, "tavrel: %s: nothing to draw: %zu data rows, and a chart needs at least %zu\n",
                     input.Name().c_str(), n, tool::ChartBuilder::kFewestRows);
    std::ostringstream svg;
    chart.Write(svg);
    return svg.str();
}

int Run(const Options &options, const Settings &settings) {
    if (options.input.empty() && isatty(0) == 1)
        throw UsageError("no FILE given and standard input is a terminal; give a CSV file (or - to type one)");
    const tool::InputFile input(options.input.empty() ? "-" : options.input);
    tool::Targets targets(input, options.output, options.chart);
    tool::OutputFile *const csvFile = targets.Csv(), *const chartFile = targets.Chart();

    tool::Progress progress(input.Size(), chartFile ? 3 : 2);
    progress.StartPass("reading");
    const tool::Layout layout = tool::ReadLayout(input, settings.delimiter, settings.decimal, options.column);
    Series series = ReadSeries(input, layout, progress);
    input.CheckUnchanged();
    progress.Clear();  // before any note
    const Plan plan = PlanOrder(series, layout, options.order, input.Name());
    std::vector<float> prices = std::move(series.prices);
    const tool::Indicators values = tool::Compute(prices, settings.period, settings.highPassPeriod, plan.reversed);
    if (plan.reversed) std::reverse(prices.begin(), prices.end());  // back in file order for the chart
    series.prices = std::move(prices);

    std::string svg;
    if (chartFile) {
        progress.StartPass("charting");
        svg = Chart(input, layout, series, values, plan, settings, progress);
        input.CheckUnchanged();
    }
    auto writeCsv = [&](int descriptor, const std::string &what) {
        progress.StartPass("writing");
        if (tool::WriteCsv(input, layout, values, descriptor, what, progress) != values.filter.size()) throw input.Changed();
        input.CheckUnchanged();
    };
    // Staged files first, all of them, then into place; then the rest.
    if (csvFile && csvFile->IsStaged()) writeCsv(csvFile->BeginStaging(), csvFile->Path());
    if (chartFile && chartFile->IsStaged())
        tool::WriteAll(chartFile->BeginStaging(), svg.data(), svg.size(), chartFile->Path());
    targets.CommitStaged();
    if (chartFile && !chartFile->IsStaged()) {
        const int descriptor = chartFile->OpenStraightThrough();
        tool::WriteAll(descriptor, svg.data(), svg.size(), chartFile->Path());
        if (close(descriptor) != 0) throw DataError("cannot write " + chartFile->Path() + ": " + std::strerror(errno));
    }
    if (csvFile && !csvFile->IsStaged()) {
        const int descriptor = csvFile->OpenStraightThrough();
        writeCsv(descriptor, csvFile->Path());
        if (close(descriptor) != 0) throw DataError("cannot write " + csvFile->Path() + ": " + std::strerror(errno));
    }
    if (!csvFile) writeCsv(1, "the output");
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
    app.add_option("FILE", options.input, "CSV file with a header row; - for standard input (the default when it is not a terminal)");
    app.add_option("--column", options.column,
                   "price column, by name or number from 1 (default: the column named Close, any case)")
        ->type_name("NAME|N");
    app.add_option("--period", options.period, "smoothing period in samples, at least 4 (default 10)")->type_name("N");
    app.add_option("--hp-period", options.highPassPeriod, "high-pass period of the oscillator in samples, at least 3 (default 48)")
        ->type_name("N");
    app.add_option("-o,--output", options.output, "write the CSV here instead of standard output")->type_name("FILE");
    app.add_option("--chart", options.chart, "also draw an SVG chart of the price, filter and oscillator")
        ->type_name("FILE.svg");
    app.add_option("--delimiter", options.delimiter, "field delimiter: , ; | or tab (default: from the header line)")
        ->type_name("CHAR");
    app.add_option("--decimal", options.decimal, "decimal mark of the prices: . or , (default: from the file)")
        ->type_name("MARK");
    app.add_option("--order", options.order,
                   "time: compute oldest row first when the dates run newest first (default); file: in file order")
        ->check(CLI::IsMember({"time", "file"}));
    app.footer("Examples:\n"
               "  tavrel prices.csv > indicators.csv\n"
               "  tavrel --column DAX --period 20 -o dax.csv --chart dax.svg data/eu-stock-markets.csv\n"
               "  curl -s https://example.com/quotes.csv | tavrel --hp-period 30 -\n\n"
               "Exit status: 0 on success, 1 for bad input data, 2 for bad usage. With -o or --chart,\n"
               "nothing is written unless the whole run succeeds; standard output comes last.\n");
    Settings settings;
    try {
        app.parse(argc, argv);
        if (app.count("--column") > 0 && options.column.empty())
            throw UsageError("--column needs a name or a number (for example --column Close or --column 5)");
        settings.period = PeriodOption("--period", options.period, kSmallestPeriod,
                                       "below 4 the smoothing coefficient leaves (0, 1] and the filter no longer smooths");
        settings.highPassPeriod = PeriodOption("--hp-period", options.highPassPeriod, kSmallestHighPassPeriod,
                                               "below 3 the high-pass coefficient leaves (0, 1] and the oscillator "
                                               "no longer smooths");
        settings.delimiter = DelimiterOption(options.delimiter);
        settings.decimal = DecimalOption(options.decimal);
    } catch (const CLI::ParseError &error) {
        return app.exit(error) == 0 ? 0 : 2;
    } catch (const UsageError &error) {
        std::fprintf(stderr, "tavrel: %s\nRun with --help for more information.\n", error.what());
        return 2;
    }
    tool::RemoveStagedFilesOnSignals();
    try {
        return Run(options, settings);
    } catch (const UsageError &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        return 2;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr,
                     "tavrel: out of memory reading %s (it needs about 12 bytes per row plus 64 MiB); free memory "
                     "or split the file\n",
                     options.input.empty() || options.input == "-" ? "<stdin>" : options.input.c_str());
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        return 1;
    }
}
