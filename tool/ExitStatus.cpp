/*
 * Rethrows the exception being handled to sort it by type into a message and an exit status,
 * trying the more specific handlers before std::exception.
 */
#include "ExitStatus.h"

#include <cstdio>
#include <exception>
#include <new>

#include "Errors.h"
#include "InputName.h"
#include "Message.h"

namespace tool {

int ReportFailure(const std::string &input) {
    try {
        // Outside a catch block this bare throw would end the process through std::terminate.
        throw;
    } catch (const UsageError &error) {
        Say(error.what());
        return 2;
    } catch (const OptionNeeded &error) {
        Say(error.Worded(pricefile::OptionFor));
        return 2;
    } catch (const std::bad_alloc &) {
        Say("out of memory reading " + pricefile::InputName(input) +
            " (it needs about 12 bytes per row plus 64 MiB); free memory or split the file");
        return 1;
    } catch (const std::exception &error) {
        Say(error.what());
        return 1;
    }
}

}  // namespace tool
