// The program's arguments in UTF-8, with the standard streams made ready to
// carry bytes unchanged: on Windows taken from the UTF-16 command line, with
// the console set to UTF-8 while the tool runs; on POSIX systems with
// descriptors 0 to 2 open, so that no file the tool opens takes their place.
#ifndef TAVREL_TOOL_PROGRAM_ARGUMENTS_H
#define TAVREL_TOOL_PROGRAM_ARGUMENTS_H

#include <string>
#include <vector>

namespace tool {

class ProgramArguments {
public:
    ProgramArguments(int argc, char **argv);
    ProgramArguments(const ProgramArguments &) = delete;
    ProgramArguments &operator=(const ProgramArguments &) = delete;
    ~ProgramArguments();

    int Count() const { return static_cast<int>(strings_.size()); }
    char **Values() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char *> pointers_;  // into strings_, then a null pointer
};

}  // namespace tool

#endif
