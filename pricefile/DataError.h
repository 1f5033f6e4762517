// Bad input data, or output that cannot be written: the one kind of failure
// the price-file code reports. Its message starts with where the fault is.
#ifndef TAVREL_PRICEFILE_DATA_ERROR_H
#define TAVREL_PRICEFILE_DATA_ERROR_H

#include <stdexcept>

namespace pricefile {

struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace pricefile

#endif
