// A file that cannot be read right without the user saying something the
// file does not (which decimal mark, whether the first line is a header):
// the message names the option to give. The tool exits with status 2.
#ifndef TAVREL_PRICEFILE_OPTION_NEEDED_H
#define TAVREL_PRICEFILE_OPTION_NEEDED_H

#include <stdexcept>

namespace pricefile {

struct OptionNeeded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace pricefile

#endif
