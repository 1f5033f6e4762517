// How unpacking gzip input can fail, and the words every host says it in:
// the tool, which unpacks with zlib, and the web engine, whose host unpacks
// with the platform's decompressor and names the failure by these kinds.
#ifndef TAVREL_PRICEFILE_GZIP_PROBLEM_H
#define TAVREL_PRICEFILE_GZIP_PROBLEM_H

#include <string>

namespace pricefile {

// The numbers are the web engine's too (tavrel_engine_gzip_message).
enum class GzipProblem {
    CutShort = 1,     // the data stops inside a member
    Broken = 2,       // bytes that are not gzip, or damaged ones
    CannotStart = 3,  // the decompressor could not be set up
};

// The message, starting with `name` (the input's name, or <stdin>); `detail`
// is what the decompressor found wrong with Broken data (zlib's words).
std::string GzipMessage(GzipProblem problem, const std::string &name, const std::string &detail = {});

}  // namespace pricefile

#endif
