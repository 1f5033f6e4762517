#include "MedianBlock.h"

namespace tavrel {

#if defined(TAVREL_MEDIAN_NETWORK)
void RedoExactly(const float *input, int32_t first, int undecided, float *medians) {
    for (int32_t k = 0; k < kMedianBlock; ++k)
        if (undecided & (1 << k)) ExactMedians(input, first + k, 1, medians + k);
}
#endif

}  // namespace tavrel
