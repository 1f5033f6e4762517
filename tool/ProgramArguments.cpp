#include "ProgramArguments.h"

namespace tool {

// The bytes as the system gave them: file names are bytes here too.
ProgramArguments::ProgramArguments(int argc, char **argv) : strings_(argv, argv + argc) {
    for (std::string &text : strings_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
}

ProgramArguments::~ProgramArguments() = default;

}  // namespace tool
