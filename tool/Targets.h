// The files a run writes, checked together before any work and put in place
// together at the end: every staged file or none.
#ifndef TAVREL_TOOL_TARGETS_H
#define TAVREL_TOOL_TARGETS_H

#include <memory>
#include <string>

#include "InputFile.h"
#include "OutputFile.h"

namespace tool {

class Targets {
public:
    // `output` empty or "-" is standard output; `chart` empty is none.
    // Throws UsageError for outputs that would overwrite each other or the
    // input, DataError for one that cannot be staged.
    Targets(const InputFile &input, const std::string &output, const std::string &chart);

    OutputFile *Csv() const { return csv_.get(); }      // null: standard output
    OutputFile *Chart() const { return chart_.get(); }  // null: none

    // Puts every staged file in place, or, when one fails, puts back every
    // one already replaced and throws DataError.
    void CommitStaged();

private:
    std::unique_ptr<OutputFile> csv_, chart_;
};

}  // namespace tool

#endif
