#include "EngineRun.h"

#include <cstdio>
#include <iostream>

#include "ByteStream.h"
#include "ChartPass.h"
#include "CommandLine.h"
#include "DataError.h"
#include "ExitStatus.h"
#include "InputName.h"
#include "InputText.h"
#include "Packing.h"
#include "RowText.h"
#include "RunPlan.h"

namespace engine {
namespace {

enum Pass { kReading = 1, kCharting = 2, kWriting = 3 };

// Derives from nothing, so only its own handler in Run catches it; thrown before the text is
// decoded, it becomes kUnpackGzip instead of an error message.
struct GzipInput {};

// As the tool prints a note.
void ToStandardError(const std::string &text) { std::fprintf(stderr, "tavrel: %s\n", text.c_str()); }

// Into the result's string, sized for the input and two more cells a row up front.
class StringSink : public pricefile::ByteSink {
public:
    StringSink(std::string &bytes, size_t expected) : bytes_(bytes) { bytes_.reserve(expected); }
    void Write(const char *data, size_t size) override { bytes_.append(data, size); }

private:
    std::string &bytes_;
};

// The chart's model of the symbol numbered `symbol` with its rows kept, and
// with `svg` the SVG the tool draws of it.
void DrawChart(const pricefile::TextInput &input, const pricefile::RunPlan &run, size_t symbol,
               const tool::Settings &settings, bool svg, const pricefile::Note &note, RunResult &result, double size,
               Progress progress) {
    const chart::ChartModel &model = result.chart.emplace(chart::BuildChart(
        input, run, true,
        [&](size_t done, size_t blocks) {
            progress(kCharting, size * static_cast<double>(done) / static_cast<double>(blocks), size);
        },
        symbol));
    result.chartedSymbol = symbol;
    if (svg) result.svg = tool::ChartSvg(input.name, run, model, settings.chart.empty() ? pricefile::Note{} : note);
    const bool labelled = model.Kind() != pricefile::AxisKind::Rows;
    RowText text = ReadRowText(input, run.layout, run.Groups(), symbol, labelled);
    result.priceDecimals = text.priceDecimals;
    if (!labelled) return;
    const std::vector<size_t> &rows = model.Rows();
    bool inOrder = rows.size() == text.ends.size();
    for (size_t i = 0; inOrder && i < rows.size(); ++i) inOrder = rows[i] == i;
    if (inOrder) {  // as most files are: the labels as read, without a copy
        result.labels = std::move(text.labels);
        result.labelEnds = std::move(text.ends);
        return;
    }
    result.labels.reserve(text.labels.size());
    result.labelEnds.reserve(text.ends.size());
    for (size_t row : rows) {
        const uint32_t from = row == 0 ? 0 : text.ends[row - 1], to = text.ends[row];
        result.labels.append(text.labels, from, to - from);
        result.labelEnds.push_back(static_cast<uint32_t>(result.labels.size()));
    }
}

// tool/Run.cpp over the bytes; `note` is where the notes go.
void RunSettings(std::string_view bytes, bool unpacked, const tool::Settings &settings, bool chart, bool svg,
                 size_t symbol, bool write, const pricefile::Note &note, RunResult &result, Progress progress) {
    const std::string name = pricefile::InputName(settings.input);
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
    const bool charted = chart || !settings.chart.empty(), drawn = svg || !settings.chart.empty();

    const pricefile::RunPlan run =
        pricefile::PlanRun(input, tool::RunOptionsOf(settings, !settings.chart.empty()), note, reading);
    const pricefile::SymbolGroups *groups = run.Groups();
    if (groups)
        for (const pricefile::SymbolSeries &symbol : groups->symbols) result.symbols.push_back(symbol.name);
    result.columns = run.layout.names;
    result.delimiter = run.layout.delimiter;
    result.decimalMark = run.layout.notation.decimal;
    result.priceColumn = run.layout.column;

    // A symbol the file does not have: the first, as the tool's chart.
    if (charted)
        DrawChart(input, run, groups && symbol < groups->symbols.size() ? symbol : 0, settings, drawn, note, result,
                  size, progress);
    if (!write) return;
    // Each row as read and its two cells (at most 16 bytes each, "-1.17549435e-38" and the delimiter).
    StringSink sink(result.csv, bytes.size() + 32 * run.values.filter.size() + 64);
    pricefile::WriteRun(input, run, sink, writing);
}

tool::CommandLine ParseArguments(const std::vector<std::string> &arguments) {
    std::vector<std::string> words{"tavrel"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers are taken once `words` is complete, as a later insertion could move the
    // strings; the closing null is left out of the argument count.
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    tool::CommandLine command = tool::ParseCommandLine(static_cast<int>(words.size()), argv.data());
    std::cout.flush();
    return command;
}

}  // namespace

RunResult Run(std::string_view bytes, bool unpacked, const std::vector<std::string> &arguments, bool chart, bool svg,
              size_t symbol, bool write, Progress progress) {
    RunResult result;
    const tool::CommandLine command = ParseArguments(arguments);
    if (!command.settings) {
        result.exitStatus = command.exitStatus;
        return result;
    }
    const tool::Settings &settings = *command.settings;
    // As tavrel's main reports what ends a run.
    try {
        RunSettings(bytes, unpacked, settings, chart, svg, symbol, write, ToStandardError, result, progress);
    } catch (const GzipInput &) {
        result = RunResult{};
        result.exitStatus = kUnpackGzip;
    } catch (const pricefile::OptionNeeded &error) {
        result = RunResult{};
        result.exitStatus = tool::ReportFailure(settings.input);
        result.undecided = error.Undecides();
        result.choices = error.choices;
        for (const std::string &choice : error.choices)
            result.choiceOptions.push_back(pricefile::OptionFor(error.Undecides(), choice));
        result.remedyParts = error.Parts();
    } catch (...) {
        result = RunResult{};
        result.exitStatus = tool::ReportFailure(settings.input);
    }
    return result;
}

std::vector<std::string> HeaderNames(std::string_view bytes, bool unpacked, const std::vector<std::string> &arguments) {
    const tool::CommandLine command = ParseArguments(arguments);
    if (!command.settings) return {};
    const tool::Settings &settings = *command.settings;
    const std::string name = pricefile::InputName(settings.input);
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
