// A file that appears, complete, only when the whole run has succeeded: the
// content goes to a temporary file beside the target, which is renamed over
// it on Commit. Until then an existing target is left as it was, and a run
// that fails leaves nothing behind.
#ifndef TAVREL_TOOL_OUTPUT_FILE_H
#define TAVREL_TOOL_OUTPUT_FILE_H

#include <string>

namespace tool {

class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();

    // Writes the content to the temporary file; throws std::runtime_error.
    void Stage(const std::string &content);
    // Renames the staged file over the target; throws std::runtime_error.
    void Commit();

private:
    std::string path_;
    std::string staged_;
};

}  // namespace tool

#endif
