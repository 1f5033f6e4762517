#include "OutputRoom.h"

namespace tool {

// Windows extends a file as it is written; nothing is claimed ahead.
struct OutputRoom::State {};

OutputRoom::OutputRoom(int, uint64_t) {}

OutputRoom::~OutputRoom() = default;

void OutputRoom::Stop() {}

}  // namespace tool
