#include "Follow.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

#include "DescriptorStream.h"
#include "Errors.h"
#include "Handles.h"
#include "InputName.h"
#include "Message.h"
#include "OutputFile.h"
#include "StreamInput.h"
#include "StreamRun.h"
#include "WideText.h"

namespace tool {
namespace {

// Standard output, or -o FILE written straight through a row at a time (a
// regular file emptied first: a stream has no end to stage it for).
int RowTarget(const std::string &output) {
    if (output.empty() || output == "-") return 1;
    const OutputFile file(output, "-o");
    if (file.Identity() == IdentityOfDescriptor(0))
        throw UsageError("-o " + output + " is the input file; the rows need a file of their own");
    if (!file.IsStaged()) return file.OpenStraightThrough();
    const HANDLE handle = CreateFileW(Wide(output).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    const int descriptor = handle == INVALID_HANDLE_VALUE ? -1 : AdoptHandle(handle);
    if (descriptor < 0)
        throw DataError("cannot write " + output + " (Windows error " + std::to_string(GetLastError()) + ")");
    return descriptor;
}

}  // namespace

// Standard input only: waiting on a growing file is not done here.
int RunStream(const Settings &settings) {
    if (settings.follow) throw UsageError("--follow is not supported on Windows; pipe the rows into --stream");
    if (!settings.input.empty() && settings.input != "-")
        throw UsageError("--stream reads standard input on Windows; pipe the file in (type " + settings.input +
                         " | tavrel --stream)");
    auto note = [](const std::string &text) { Say(text); };
    const std::string name = pricefile::InputName("-");
    const int target = RowTarget(settings.output);
    const std::string what = target == 1 ? "standard output" : settings.output;
    DescriptorSource bytes(0, name);
    StreamInput input(bytes, name, "--stream");
    pricefile::StreamRun(input, name, RunOptionsOf(settings, false), note,
                         [&](const std::string &row) { WriteAll(target, row.data(), row.size(), what); });
    if (target != 1 && _close(target) != 0) throw DataError("cannot write " + settings.output);
    return 0;
}

}  // namespace tool
