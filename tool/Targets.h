// The outputs of a run, checked together before any work and written in
// order: staged files first, all of them, then into place together - every
// one or none; then straight-through targets; standard output last.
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
    // Throws UsageError for targets that would overwrite each other or the
    // input, DataError for one that cannot be staged.
    Targets(const std::string &csv, const std::string &chart, const InputFile &input);

    bool HasChart() const { return chart_ != nullptr || chartToStandardOutput_; }
    bool CsvToStandardOutput() const { return !csv_ && !chartToStandardOutput_; }
    // `writeCsv(descriptor, what)` writes the CSV; `svg` is the chart. When
    // a staged file cannot be put in place, every one already replaced is
    // put back before the DataError is thrown.
    void Write(const std::function<void(int descriptor, const std::string &what)> &writeCsv, const std::string &svg);

private:
    void CommitStaged();

    std::unique_ptr<OutputFile> csv_, chart_;
    bool chartToStandardOutput_ = false;
};

}  // namespace tool

#endif
