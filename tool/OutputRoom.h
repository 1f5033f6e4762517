// Room for the output claimed on another thread while the input is read and
// the values computed, so that writing the rows later only copies them: on a
// RAM-backed file system, claiming a page costs more than filling it.
#ifndef TAVREL_TOOL_OUTPUT_ROOM_H
#define TAVREL_TOOL_OUTPUT_ROOM_H

#include <cstdint>
#include <memory>

namespace tool {

class OutputRoom {
public:
    // `size` bytes past the end of the file in memory (tmpfs) `descriptor`
    // writes at its end; nothing for anything else (a pipe, a terminal, a
    // file on a disk or written in its middle) or where no room is claimed ahead.
    OutputRoom(int descriptor, uint64_t size);
    OutputRoom(const OutputRoom &) = delete;
    OutputRoom &operator=(const OutputRoom &) = delete;
    // Gives back what was claimed and not written.
    ~OutputRoom();
    // Stops claiming more, before the writing begins.
    void Stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tool

#endif
