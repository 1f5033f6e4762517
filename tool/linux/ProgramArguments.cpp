#include "ProgramArguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tool {
namespace {

// A standard descriptor closed at start would be the next file opened: the
// spool of standard input would become standard output. Each closed one is
// opened on /dev/null the other way round, so that reading standard input or
// writing standard output still fails (EBADF) and says so.
void OpenClosedStandardDescriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opened = open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

}  // namespace

// The bytes as the system gave them: file names are bytes here too.
ProgramArguments::ProgramArguments(int argc, char **argv) : strings_(argv, argv + argc) {
    OpenClosedStandardDescriptors();
    for (std::string &text : strings_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
}

ProgramArguments::~ProgramArguments() = default;

}  // namespace tool
