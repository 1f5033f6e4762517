// Where a stream's rows go: standard output, or -o FILE written straight
// through a row at a time. A regular file is emptied rather than staged: a
// stream has no end at which to put a staged file in place. It is emptied when
// the first bytes come, so a run refused before them leaves it as it was.
#ifndef TAVREL_TOOL_ROW_TARGET_H
#define TAVREL_TOOL_ROW_TARGET_H

#include <memory>
#include <string>

#include "OutputFile.h"

namespace tool {

class RowTarget {
public:
    // `input`: the file the rows come from, which -o may not name.
    RowTarget(const std::string &output, const FileIdentity &input);
    ~RowTarget();
    RowTarget(const RowTarget &) = delete;
    RowTarget &operator=(const RowTarget &) = delete;

    // Signals are not held meanwhile: a reader that stops reading would keep
    // Ctrl+C waiting. A row of up to PIPE_BUF bytes goes into a pipe whole or
    // not at all, and a write to a file is not cut short by a signal.
    void Write(const std::string &bytes);
    // Throws DataError for a write the file system took but could not keep.
    void Close();

private:
    std::unique_ptr<OutputFile> file_;
    int descriptor_ = 1;
    std::string what_ = "standard output";
};

}  // namespace tool

#endif
