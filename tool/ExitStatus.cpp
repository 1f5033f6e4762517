#include "ExitStatus.h"

#include <cstdio>
#include <exception>
#include <new>

#include "Errors.h"
#include "InputName.h"

namespace tool {

int ReportFailure(const std::string &input) {
    try {
        throw;
    } catch (const UsageError &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        return 2;
    } catch (const OptionNeeded &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.Worded(pricefile::OptionFor).c_str());
        return 2;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr,
                     "tavrel: out of memory reading %s (it needs about 12 bytes per row plus 64 MiB); free memory "
                     "or split the file\n",
                     pricefile::InputName(input).c_str());
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tavrel: %s\n", error.what());
        return 1;
    }
}

}  // namespace tool
