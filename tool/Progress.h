// A progress line on standard error for long runs, only when it is a terminal.
#ifndef TAVREL_TOOL_PROGRESS_H
#define TAVREL_TOOL_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <string>

namespace tool {

class Progress {
public:
    Progress(uint64_t bytesPerPass, int passes);
    ~Progress();
    void StartPass(std::string what);
    void Update(uint64_t bytesDone, uint64_t rows);
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    void Show(const std::string &line);

    bool terminal_, escapes_;
    uint64_t bytesPerPass_;
    int passes_, pass_ = 0;
    std::string what_;
    Clock::time_point start_, lastShown_;
    bool shown_ = false;
    size_t shownLength_ = 0;
};

}  // namespace tool

#endif
