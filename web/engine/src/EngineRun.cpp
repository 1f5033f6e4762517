#include "EngineRun.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <new>
#include <sstream>

#include "Chart.h"
#include "ChartPositions.h"
#include "CommandLine.h"
#include "CsvWriter.h"
#include "Errors.h"
#include "Indicators.h"
#include "InputText.h"
#include "Layout.h"
#include "Packing.h"
#include "PriceSeries.h"
#include "RowLabels.h"
#include "SymbolFirst.h"
#include "SymbolRun.h"
#include "TimeOrderPlan.h"

namespace engine {
namespace {

enum Pass { kReading = 1, kCharting = 2, kWriting = 3 };

struct GzipInput {};

// Where notes go: standard error, or nowhere for the run that charts another symbol.
std::FILE *notes = stderr;

template <class... Values>
void Note(const char *format, Values... values) {
    if (notes) std::fprintf(notes, format, values...);
}

// Into the result's string, sized for the input and two more cells a row up front.
class StringSink : public pricefile::ByteSink {
public:
    StringSink(std::string &bytes, size_t expected) : bytes_(bytes) { bytes_.reserve(expected); }
    void Write(const char *data, size_t size) override { bytes_.append(data, size); }

private:
    std::string &bytes_;
};

// The chart pass of the tool (tool/ChartPass.cpp), keeping the rows it draws.
void DrawChart(const pricefile::TextInput &input, const pricefile::Layout &layout, const pricefile::PriceSeries &series,
               const pricefile::Indicators &values, const pricefile::TimeOrderPlan &plan,
               const tool::Settings &settings, const pricefile::SymbolGroups *groups, RunResult &result, double size,
               Progress progress) {
    const size_t n = groups ? groups->symbols[0].count : series.prices.size();
    const std::string &name = layout.names[layout.column];
    const std::string period = std::to_string(settings.period), highPass = std::to_string(settings.highPassPeriod);
    tool::ChartLabels labels{
        name + ": median filter (period " + period + ") and oscillator (high-pass period " + highPass + ")", name,
        plan.axis == pricefile::AxisKind::Rows ? "" : layout.names[layout.dateColumn]};
    tool::ChartBuilder svg(n, plan.axis, labels, settings.period, settings.highPassPeriod);
    ChartSeries &chart = result.chart.emplace(n, plan.axis, settings.period, settings.highPassPeriod);
    const float none = std::numeric_limits<float>::quiet_NaN();
    pricefile::ForEachChartPosition(
        input, layout, series, plan,
        [&](double x, size_t row) {
            const size_t at = groups ? groups->symbols[0].IndexOf(row) : values.IndexOfRow(row);
            const bool written = pricefile::Indicators::IsWritten(groups ? groups->symbols[0].TimeIndex(row) : at);
            const float price = series.prices[groups ? at : row];
            const float filter = written ? values.filter[at] : none, oscillator = written ? values.oscillator[at] : none;
            svg.Add(x, price, filter, oscillator);
            chart.Add(x, row, price, filter, oscillator);
        },
        [&](size_t done, size_t blocks) {
            progress(kCharting, size * static_cast<double>(done) / static_cast<double>(blocks), size);
        },
        groups);
    chart.Finish();
    if (plan.axis != pricefile::AxisKind::Rows) {
        const RowLabels labels = ReadRowLabels(input, layout, groups);
        for (size_t row : chart.Rows()) {
            const uint32_t from = row == 0 ? 0 : labels.ends[row - 1], to = labels.ends[row];
            result.labels.append(labels.text, from, to - from);
            result.labelEnds.push_back(static_cast<uint32_t>(result.labels.size()));
        }
    }
    if (!settings.chart.empty() && !tool::ChartBuilder::HasSomethingToDraw(n))
        Note("tavrel: %s: nothing to draw: %zu data rows, and a chart needs at least %zu\n",
                     input.name.c_str(), n, tool::ChartBuilder::kFewestRows);
    std::ostringstream text;
    svg.Write(text);
    result.svg = text.str();
}

// tool/Run.cpp over the bytes.
void RunSettings(std::string_view bytes, bool unpacked, const tool::Settings &settings, bool chart, size_t symbol,
                 RunResult &result, Progress progress) {
    const std::string name = settings.input.empty() || settings.input == "-" ? "<stdin>" : settings.input;
    // As the tool's InputFile sees the first bytes: other packings refused, gzip
    // unpacked by the host (which says so) and given again.
    const pricefile::Identified packing = pricefile::IdentifyPacking(bytes.substr(0, 512), name);
    if (packing.packing == pricefile::Packing::Refused) throw pricefile::DataError(packing.problem);
    if (packing.packing == pricefile::Packing::Gzip && !unpacked) throw GzipInput();
    InputText text(bytes, name);
    const pricefile::TextInput input{text.Source(), name, text.Start(), text.TextEncoding(), text.ByteOrderMark()};
    const double size = static_cast<double>(bytes.size());
    auto reading = [&](uint64_t done, uint64_t) { progress(kReading, static_cast<double>(done), size); };
    auto writing = [&](uint64_t done, uint64_t) { progress(kWriting, static_cast<double>(done), size); };
    const bool charted = chart || !settings.chart.empty();

    const pricefile::Layout layout =
        pricefile::ReadLayout(input, settings.delimiter, settings.decimal, settings.column, settings.layout);
    for (const std::string *note : {&layout.columnNote, &layout.decimalNote})
        if (!note->empty()) Note("tavrel: %s\n", note->c_str());
    pricefile::PriceSeries series = pricefile::ReadPriceSeries(input, layout, reading);
    std::optional<pricefile::SymbolRun> bySymbol;
    if (!series.symbolIds.empty())
        bySymbol = pricefile::ComputeBySymbol(series, layout, settings.order, settings.period, settings.highPassPeriod);
    const pricefile::TimeOrderPlan plan =
        bySymbol ? bySymbol->chart : pricefile::PlanTimeOrder(series, layout, settings.order);
    if (!plan.note.empty()) Note("tavrel: %s: %s\n", name.c_str(), plan.note.c_str());
    const pricefile::SymbolGroups *groups = bySymbol ? &bySymbol->groups : nullptr;
    const pricefile::Indicators values =
        bySymbol ? std::move(bySymbol->values)
                 : pricefile::Compute(series.prices, settings.period, settings.highPassPeriod, plan.reversed);
    if (plan.reversed && !groups) std::reverse(series.prices.begin(), series.prices.end());  // file order for the chart
    if (groups && !settings.chart.empty())
        Note("tavrel: %s: the chart draws the first symbol, \"%s\"\n", name.c_str(),
                     groups->symbols[0].name.c_str());
    if (groups)
        for (const pricefile::SymbolSeries &symbol : groups->symbols) result.symbols.push_back(symbol.name);
    result.columns = layout.names;
    result.delimiter = layout.delimiter;
    result.decimalMark = layout.notation.decimal;
    result.priceColumn = layout.column;

    if (charted && groups && symbol > 0 && symbol < groups->symbols.size()) {
        // The chart of the file with that symbol first, which reads as this one.
        const std::string reordered = WithSymbolFirst(input, layout, groups->column, groups->symbols[symbol].name);
        RunResult other;
        notes = nullptr;
        try {
            RunSettings(reordered, true, settings, true, 0, other, progress);
        } catch (...) {
            notes = stderr;
            throw;
        }
        notes = stderr;
        result.chart = std::move(other.chart);
        result.svg = std::move(other.svg);
        result.labels = std::move(other.labels);
        result.labelEnds = std::move(other.labelEnds);
        result.chartedSymbol = symbol;
    } else if (charted) {
        DrawChart(input, layout, series, values, plan, settings, groups, result, size, progress);
    }
    StringSink sink(result.csv, bytes.size() + bytes.size() / 2 + 32 * values.filter.size());
    if (pricefile::WriteCsv(input, layout, values, sink, writing, groups) != values.filter.size())
        throw pricefile::DataError(name + ": the file changed while it was being read (run again once nothing else "
                                          "writes to it)");
}

tool::CommandLine ParseArguments(const std::vector<std::string> &arguments) {
    std::vector<std::string> words{"tavrel"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    tool::CommandLine command = tool::ParseCommandLine(static_cast<int>(words.size()), argv.data());
    std::cout.flush();
    return command;
}

}  // namespace

RunResult Run(std::string_view bytes, bool unpacked, const std::vector<std::string> &arguments, bool chart,
              size_t symbol, Progress progress) {
    RunResult result;
    const tool::CommandLine command = ParseArguments(arguments);
    if (!command.settings) {
        result.exitStatus = command.exitStatus;
        return result;
    }
    const tool::Settings &settings = *command.settings;
    // As tavrel's main reports what ends a run.
    try {
        RunSettings(bytes, unpacked, settings, chart, symbol, result, progress);
    } catch (const GzipInput &) {
        result = RunResult{};
        result.exitStatus = kUnpackGzip;
    } catch (const tool::UsageError &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        result = RunResult{};
        result.exitStatus = 2;
    } catch (const tool::OptionNeeded &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        result = RunResult{};
        result.exitStatus = 2;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr,
                     "tavrel: out of memory reading %s (it needs about 12 bytes per row plus 64 MiB); free memory "
                     "or split the file\n",
                     settings.input.empty() || settings.input == "-" ? "<stdin>" : settings.input.c_str());
        result = RunResult{};
        result.exitStatus = 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        result = RunResult{};
        result.exitStatus = 1;
    }
    return result;
}

std::vector<std::string> HeaderNames(std::string_view bytes, bool unpacked, const std::vector<std::string> &arguments) {
    const tool::CommandLine command = ParseArguments(arguments);
    if (!command.settings) return {};
    const tool::Settings &settings = *command.settings;
    const std::string name = settings.input.empty() || settings.input == "-" ? "<stdin>" : settings.input;
    try {
        if (pricefile::IdentifyPacking(bytes.substr(0, 512), name).packing != pricefile::Packing::Text && !unpacked)
            return {};
        InputText text(bytes, name);
        const pricefile::TextInput input{text.Source(), name, text.Start(), text.TextEncoding(), text.ByteOrderMark()};
        // The first column by number is always there: the names, not the choice, are wanted.
        return pricefile::ReadLayout(input, settings.delimiter, settings.decimal, "1", settings.layout).names;
    } catch (const std::exception &) {
        return {};
    }
}

}  // namespace engine
