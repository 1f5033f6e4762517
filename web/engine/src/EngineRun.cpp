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
#include "PriceSeries.h"
#include "TimeOrderPlan.h"

namespace engine {
namespace {

enum Pass { kReading = 1, kCharting = 2, kWriting = 3 };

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
               const tool::Settings &settings, RunResult &result, double size, Progress progress) {
    const size_t n = series.prices.size();
    const std::string &name = layout.names[layout.column];
    const std::string period = std::to_string(settings.period), highPass = std::to_string(settings.highPassPeriod);
    tool::ChartLabels labels{
        name + ": median filter (period " + period + ") and oscillator (high-pass period " + highPass + ")", name,
        plan.axis == pricefile::AxisKind::Rows ? "" : layout.names[0]};
    tool::ChartBuilder svg(n, plan.axis, labels, settings.period, settings.highPassPeriod);
    ChartSeries &chart = result.chart.emplace(n, plan.axis, settings.period, settings.highPassPeriod);
    const float none = std::numeric_limits<float>::quiet_NaN();
    pricefile::ForEachChartPosition(
        input, layout, series, plan,
        [&](double x, size_t row) {
            const size_t at = values.IndexOfRow(row);
            const bool written = pricefile::Indicators::IsWritten(at);
            const float filter = written ? values.filter[at] : none, oscillator = written ? values.oscillator[at] : none;
            svg.Add(x, series.prices[row], filter, oscillator);
            chart.Add(x, series.prices[row], filter, oscillator);
        },
        [&](size_t done, size_t blocks) { progress(kCharting, size * static_cast<double>(done) / static_cast<double>(blocks), size); });
    chart.Finish();
    if (!settings.chart.empty() && !tool::ChartBuilder::HasSomethingToDraw(n))
        std::fprintf(stderr, "tavrel: %s: nothing to draw: %zu data rows, and a chart needs at least %zu\n",
                     input.name.c_str(), n, tool::ChartBuilder::kFewestRows);
    std::ostringstream text;
    svg.Write(text);
    result.svg = text.str();
}

// tool/Run.cpp over the bytes.
void RunSettings(std::string_view bytes, const tool::Settings &settings, bool chart, RunResult &result,
                 Progress progress) {
    const std::string name = settings.input.empty() || settings.input == "-" ? "<stdin>" : settings.input;
    InputText text(bytes, name);
    const pricefile::TextInput input{text.Source(), name, text.Start(), text.TextEncoding(), text.ByteOrderMark()};
    const double size = static_cast<double>(bytes.size());
    auto reading = [&](uint64_t done, uint64_t) { progress(kReading, static_cast<double>(done), size); };
    auto writing = [&](uint64_t done, uint64_t) { progress(kWriting, static_cast<double>(done), size); };

    const pricefile::Layout layout = pricefile::ReadLayout(input, settings.delimiter, settings.decimal, settings.column);
    if (!layout.columnNote.empty()) std::fprintf(stderr, "tavrel: %s\n", layout.columnNote.c_str());
    pricefile::PriceSeries series = pricefile::ReadPriceSeries(input, layout, reading);
    const pricefile::TimeOrderPlan plan = pricefile::PlanTimeOrder(series, layout, settings.order);
    if (!plan.note.empty()) std::fprintf(stderr, "tavrel: %s: %s\n", name.c_str(), plan.note.c_str());
    const pricefile::Indicators values =
        pricefile::Compute(series.prices, settings.period, settings.highPassPeriod, plan.reversed);
    if (plan.reversed) std::reverse(series.prices.begin(), series.prices.end());  // back in file order for the chart

    if (chart || !settings.chart.empty()) DrawChart(input, layout, series, values, plan, settings, result, size, progress);
    StringSink sink(result.csv, bytes.size() + bytes.size() / 2 + 32 * series.prices.size());
    if (pricefile::WriteCsv(input, layout, values, sink, writing) != values.filter.size())
        throw pricefile::DataError(name + ": the file changed while it was being read (run again once nothing else "
                                          "writes to it)");
}

}  // namespace

RunResult Run(std::string_view bytes, const std::vector<std::string> &arguments, bool chart, Progress progress) {
    std::vector<std::string> words{"tavrel"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    RunResult result;
    const tool::CommandLine command = tool::ParseCommandLine(static_cast<int>(words.size()), argv.data());
    std::cout.flush();
    if (!command.settings) {
        result.exitStatus = command.exitStatus;
        return result;
    }
    const tool::Settings &settings = *command.settings;
    // As tavrel's main reports what ends a run.
    try {
        RunSettings(bytes, settings, chart, result, progress);
    } catch (const tool::UsageError &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        result = RunResult{2, {}, {}, {}};
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr,
                     "tavrel: out of memory reading %s (it needs about 12 bytes per row plus 64 MiB); free memory "
                     "or split the file\n",
                     settings.input.empty() || settings.input == "-" ? "<stdin>" : settings.input.c_str());
        result = RunResult{1, {}, {}, {}};
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        result = RunResult{1, {}, {}, {}};
    }
    return result;
}

}  // namespace engine
