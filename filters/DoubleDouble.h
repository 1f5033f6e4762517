// Unevaluated sums hi + lo of two doubles, carrying about 106 bits. Every
// operation uses only additions and multiplications rounded to double (the
// products are split by Veltkamp/Dekker), so the bits do not depend on whether
// the target has a fused multiply-add.
#ifndef TAVREL_DOUBLE_DOUBLE_H
#define TAVREL_DOUBLE_DOUBLE_H

namespace tavrel {

struct DoubleDouble {
    double hi;
    double lo;
};

// Requires |a| >= |b| or a == 0.
inline DoubleDouble QuickTwoSum(double a, double b) {
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

inline DoubleDouble TwoSum(double a, double b) {
    const double sum = a + b;
    const double bPart = sum - a;
    return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// Exact for |a| below about 2^995, far beyond any value used here.
inline DoubleDouble Split(double a) {
    const double scaled = 134217729.0 * a;  // 2^27 + 1
    const double hi = scaled - (scaled - a);
    return {hi, a - hi};
}

inline DoubleDouble TwoProduct(double a, double b) {
    const double product = a * b;
    const DoubleDouble x = Split(a);
    const DoubleDouble y = Split(b);
    const double error = (((x.hi * y.hi - product) + x.hi * y.lo) + x.lo * y.hi) + x.lo * y.lo;
    return {product, error};
}

inline DoubleDouble Add(DoubleDouble x, DoubleDouble y) {
    DoubleDouble sum = TwoSum(x.hi, y.hi);
    const DoubleDouble tails = TwoSum(x.lo, y.lo);
    sum = QuickTwoSum(sum.hi, sum.lo + tails.hi);
    return QuickTwoSum(sum.hi, sum.lo + tails.lo);
}

inline DoubleDouble Add(DoubleDouble x, double y) {
    const DoubleDouble sum = TwoSum(x.hi, y);
    return QuickTwoSum(sum.hi, sum.lo + x.lo);
}

inline DoubleDouble Multiply(DoubleDouble x, DoubleDouble y) {
    const DoubleDouble product = TwoProduct(x.hi, y.hi);
    return QuickTwoSum(product.hi, product.lo + (x.hi * y.lo + x.lo * y.hi));
}

}  // namespace tavrel

#endif
