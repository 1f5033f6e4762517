// The runs a row at a time: --stream reads its input once, writing each row
// as soon as its line arrives; --follow reads a file and then waits, as
// tail -f does, for the rows appended to it. Every row goes to standard
// output in one write as soon as it is complete, so that a signal ending the
// run (by default, as for the batch) finds every row before it written.
#ifndef TAVREL_TOOL_FOLLOW_H
#define TAVREL_TOOL_FOLLOW_H

#include "CommandLine.h"

namespace tool {

// Returns only at the end of the input (--stream); throws UsageError,
// DataError, OptionNeeded.
int RunStream(const Settings &settings);

}  // namespace tool

#endif
