#include "Follow.h"

#include <cstdio>

#include "DescriptorStream.h"
#include "Errors.h"
#include "InputName.h"
#include "Message.h"
#include "OutputFile.h"
#include "StreamRun.h"

namespace tool {

// Standard input only: waiting on a growing file is not done here.
int RunStream(const Settings &settings) {
    if (settings.follow) throw UsageError("--follow is not supported on Windows; pipe the rows into --stream");
    if (!settings.input.empty() && settings.input != "-")
        throw UsageError("--stream reads standard input on Windows; pipe the file in (type " + settings.input +
                         " | tavrel --stream)");
    auto note = [](const std::string &text) { Say(text); };
    const std::string name = pricefile::InputName("-");
    DescriptorSource bytes(0, name);
    pricefile::StreamRun(bytes, name, RunOptionsOf(settings, false), note,
                         [](const std::string &row) { WriteAll(1, row.data(), row.size(), "standard output"); });
    return 0;
}

}  // namespace tool
