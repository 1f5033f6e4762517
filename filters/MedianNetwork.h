// The branch-free median of five by minima and maxima, for any lane type
// with Min and Max: the smaller of the two pair minima and the larger of the
// two pair maxima cannot be the median, which leaves the median of three.
// It cannot tell -0 from +0 nor order a NaN; for every other window it gives
// the value the strike-out returns, since only the zeros compare equal with
// different bits. A vector lane type's Min and Max must be declared before
// this header is included, for the template to find them.
#ifndef TAVREL_MEDIAN_NETWORK_H
#define TAVREL_MEDIAN_NETWORK_H

namespace tavrel {

// As minss and maxss do: the second operand unless the first is strictly
// smaller (larger).
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }

template <class Lanes>
Lanes MedianByNetwork(Lanes a, Lanes b, Lanes c, Lanes d, Lanes e) {
    const Lanes low = Max(Min(a, b), Min(c, d));
    const Lanes high = Min(Max(a, b), Max(c, d));
    return Max(Min(low, high), Min(Max(low, high), e));
}

}  // namespace tavrel

#endif
