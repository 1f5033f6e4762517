// The library's own sine and cosine. Platform libraries differ in the last
// bits (some lose many near multiples of pi/2), and those bits reach every
// result through the coefficients, so the coefficients are built on values
// that are correctly rounded everywhere.
#ifndef TAVREL_SINE_COSINE_H
#define TAVREL_SINE_COSINE_H

namespace tavrel {

struct SineCosine {
    double sine;
    double cosine;
};

// sin and cos of an angle in radians, each rounded to the nearest double, for
// |radians| up to 2^20 (the coefficients only ever need |radians| <= 2 pi).
// NaN for NaN, infinities and angles beyond that range.
SineCosine SineAndCosine(double radians);

}  // namespace tavrel

#endif
