// The command line: its options as given, and checked.
#ifndef TAVREL_TOOL_COMMAND_LINE_H
#define TAVREL_TOOL_COMMAND_LINE_H

#include <cstdint>
#include <optional>
#include <string>

#include "Layout.h"
#include "RunPlan.h"
#include "TimeOrderPlan.h"

namespace tool {

struct Settings {
    std::string input;   // "-" for standard input
    std::string column;  // empty: the default
    int32_t period = 10, highPassPeriod = 48;
    std::string output, chart;  // empty when not asked for
    std::optional<char> delimiter, decimal;
    pricefile::ComputeOrder order = pricefile::ComputeOrder::Time;
    pricefile::LayoutChoices layout;
    unsigned threads = 1;
    bool stream = false, follow = false;  // a row at a time: the input once, or the file as it grows
};

// The settings, or the exit status when the run ends here (--help,
// --version, bad usage: said on standard error).
struct CommandLine {
    std::optional<Settings> settings;
    int exitStatus = 0;
};

CommandLine ParseCommandLine(int argc, char **argv);

// What the run over the input takes of them; `chart`: a chart is to be written.
pricefile::RunOptions RunOptionsOf(const Settings &settings, bool chart);

}  // namespace tool

#endif
