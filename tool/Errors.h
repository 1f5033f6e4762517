// The two kinds of failure the tool reports, by exit status.
#ifndef TAVREL_TOOL_ERRORS_H
#define TAVREL_TOOL_ERRORS_H

#include <stdexcept>

#include "DataError.h"
#include "OptionNeeded.h"

namespace tool {

// Bad input data, or output that cannot be written: exit status 1.
using pricefile::DataError;

// A file the options must say more about: exit status 2, as bad usage.
using pricefile::OptionNeeded;

// Bad usage: exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace tool

#endif
