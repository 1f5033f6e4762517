/*
 * Drives a whole run, or hands it to RunStream for a stream or a followed file. Targets are
 * checked and staged files created before the input is read; then PlanRun computes the plan,
 * DrawChart makes the optional SVG, and Targets::Write calls back to write the rows. The same
 * input serves all the passes, so it is checked for changes after each.
 */
#include "Run.h"

#include <cstdio>

#include "ChartPass.h"
#include "DescriptorStream.h"
#include "Errors.h"
#include "Follow.h"
#include "InputFile.h"
#include "Message.h"
#include "OutputRoom.h"
#include "Progress.h"
#include "RunPlan.h"
#include "Targets.h"

namespace tool {

int Run(const Settings &settings) {
    if (settings.stream || settings.follow) return RunStream(settings);
    if (settings.input.empty() && IsTerminal(0))
        throw UsageError("no FILE given and standard input is a terminal; give a CSV file (or - to type one)");
    const InputFile file(settings.input.empty() ? "-" : settings.input);
    Targets targets(settings.output, settings.chart, file);
    // The output is at least as long as the input: room for that much.
    OutputRoom room(targets.CsvToStandardOutput() ? 1 : -1, file.Size() - file.Start().offset);
    DescriptorSource bytes(file.Descriptor(), file.Name(), file.Size());
    const pricefile::TextInput input{bytes, file.Name(), file.Start(), file.TextEncoding(), file.ByteOrderMark()};

    // The number of passes must match the StartPass calls below: reading and writing, with
    // charting between them when there is a chart.
    Progress progress(file.Size(), targets.HasChart() ? 3 : 2);
    auto report = [&](uint64_t done, uint64_t rows) { progress.Update(done, rows); };
    auto note = [](const std::string &text) { Say(text); };
    progress.StartPass("reading");
    const pricefile::RunPlan run =
        pricefile::PlanRun(input, RunOptionsOf(settings, targets.HasChart()), note, report, [&] {
            file.CheckUnchanged();
            progress.Clear();  // before any note
        });

    std::string svg;
    if (targets.HasChart()) {
        progress.StartPass("charting");
        svg = DrawChart(input, run, note, [&](size_t done, size_t blocks) {
            // Turns blocks into bytes, multiplying first: 1 block of 4 in 1000 bytes gives 250,
            // where dividing first would give 0.
            progress.Update(file.Size() * done / blocks, done * pricefile::PriceSeries::kCheckpointRows);
        });
        file.CheckUnchanged();
    }
    targets.Write(
        [&](int descriptor, const std::string &what) {
            room.Stop();
            progress.StartPass("writing");
            DescriptorSink sink(descriptor, what);
            pricefile::WriteRun(input, run, sink, report);
            // For a staged file this throws before anything is put in place, so the old output
            // stays.
            file.CheckUnchanged();
        },
        svg);
    return 0;
}

}  // namespace tool
