// The branch-free median of five by minima and maxima, for any lane type,
// given an Order with its Min and Max: the smaller of the two pair minima and the larger of the
// two pair maxima cannot be the median, which leaves the median of three.
// It cannot tell -0 from +0 nor order a NaN; for every other window it gives
// the value the strike-out returns, since only the zeros compare equal with
// different bits.
#ifndef TAVREL_MEDIAN_NETWORK_H
#define TAVREL_MEDIAN_NETWORK_H

namespace tavrel {

// Plain floats, as minss and maxss order them: the second operand unless the
// first is strictly smaller (larger).
struct ScalarOrder {
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
};

template <class Order, class Lanes>
Lanes MedianByNetwork(Lanes a, Lanes b, Lanes c, Lanes d, Lanes e) {
    const Lanes low = Order::Max(Order::Min(a, b), Order::Min(c, d));
    const Lanes high = Order::Min(Order::Max(a, b), Order::Max(c, d));
    return Order::Max(Order::Min(low, high), Order::Min(Order::Max(low, high), e));
}

}  // namespace tavrel

#endif
