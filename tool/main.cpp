// tavrel: runs the median filter and the oscillator over one column of a CSV
// price series and writes the series back with both as two more columns,
// optionally with a chart. Exit status 0 on success, 1 for bad data, 2 for
// bad usage.
//
// The input is read twice, as a stream: once for the prices, once to write
// each row back with its two cells. Only the prices and results stay in
// memory (12 bytes a row); standard input is spooled to a temporary file.
#include <cstdio>
#include <new>

#include "CommandLine.h"
#include "Errors.h"
#include "OutputFile.h"
#include "ProgramArguments.h"
#include "Run.h"
#include "Signals.h"

int main(int argc, char **argv) {
    tool::ProgramArguments arguments(argc, argv);
    const tool::CommandLine command = tool::ParseCommandLine(arguments.Count(), arguments.Values());
    if (!command.settings) return command.exitStatus;
    const tool::Settings &settings = *command.settings;
    tool::RemoveStagedFilesOnSignals();
    try {
        return tool::Run(settings);
    } catch (const tool::UsageError &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        return 2;
    } catch (const tool::OptionNeeded &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.Worded(pricefile::OptionFor).c_str());
        return 2;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr,
                     "tavrel: out of memory reading %s (it needs about 12 bytes per row plus 64 MiB); free memory "
                     "or split the file\n",
                     settings.input.empty() || settings.input == "-" ? "<stdin>" : settings.input.c_str());
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        return 1;
    }
}
