// One run of the tool: read the input twice (prices, then every row back
// with its two cells), compute, and write the targets.
#ifndef TAVREL_TOOL_RUN_H
#define TAVREL_TOOL_RUN_H

#include "CommandLine.h"

namespace tool {

// The exit status; throws UsageError, DataError.
int Run(const Settings &settings);

}  // namespace tool

#endif
