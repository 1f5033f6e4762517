/*
 * Turns a kind of unpacking failure into one message that starts with the input's name.
 */
#include "GzipProblem.h"

#include "Location.h"

namespace pricefile {

std::string GzipMessage(GzipProblem problem, const std::string &name, const std::string &detail) {
    const std::string where = Location(name).Prefix();
    switch (problem) {
        case GzipProblem::CutShort: return where + "the gzip data ends too soon; the file is cut short";
        case GzipProblem::CannotStart: return where + "cannot start unpacking gzip";
        // Leaves the switch, so a number outside the enum gets the broken-data text too.
        case GzipProblem::Broken: break;
    }
    return where + "broken gzip data (" + (detail.empty() ? "inflate failed" : detail) +
           "); the file is damaged or not gzip";
}

}  // namespace pricefile
