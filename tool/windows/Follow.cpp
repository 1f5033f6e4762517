#include "Follow.h"

#include "Errors.h"

namespace tool {

int RunStream(const Settings &settings) {
    throw UsageError(std::string(settings.follow ? "--follow" : "--stream") +
                     " is not supported on Windows; run without it");
}

}  // namespace tool
