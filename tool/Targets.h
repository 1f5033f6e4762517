// The outputs of a run and the order they are written in: staged files
// first, all of them, then into place; then straight-through targets;
// standard output last.
#ifndef TAVREL_TOOL_TARGETS_H
#define TAVREL_TOOL_TARGETS_H

#include <functional>
#include <memory>
#include <string>

#include "InputFile.h"
#include "OutputFile.h"

namespace tool {

class Targets {
public:
    // Empty paths are not asked for; "-" is standard output (for one of them).
    // Throws UsageError for targets that would overwrite each other or the input.
    Targets(const std::string &csv, const std::string &chart, const InputFile &input);

    bool HasChart() const { return chart_ != nullptr || chartToStandardOutput_; }
    // `writeCsv(descriptor, what)` writes the CSV; `svg` is the chart.
    void Write(const std::function<void(int descriptor, const std::string &what)> &writeCsv, const std::string &svg);

private:
    std::unique_ptr<OutputFile> csv_, chart_;
    bool chartToStandardOutput_ = false;
};

}  // namespace tool

#endif
