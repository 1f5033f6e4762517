// What ends a run, reported as the tool and the web page's engine both report
// it: the message on standard error after "tavrel: ", and the exit status -
// 2 for bad usage (UsageError, OptionNeeded), 1 for bad data, for output that
// cannot be written and for too little memory.
#ifndef TAVREL_TOOL_EXIT_STATUS_H
#define TAVREL_TOOL_EXIT_STATUS_H

#include <string>

namespace tool {

// Call in a catch block: reports the exception being handled and returns the
// exit status. `input` is the FILE argument, named when memory runs out. An
// exception that is not a std::exception is thrown on.
int ReportFailure(const std::string &input);

}  // namespace tool

#endif
