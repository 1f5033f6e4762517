// The library's own sine and cosine. Platform libraries differ in the last
// bits (some lose many near multiples of pi/2), and those bits reach every
// result through the coefficients, so the coefficients are built on values
// that are correctly rounded everywhere.
#ifndef TAVREL_SINE_COSINE_H
#define TAVREL_SINE_COSINE_H

#include "DoubleDouble.h"

namespace tavrel {

struct SineCosine {
    double sine;
    double cosine;
};

// sin and cos of an angle in radians, each rounded to the nearest double, for
// |radians| up to 2^20 (the coefficients only ever need |radians| <= 2 pi).
// NaN for NaN, infinities and angles beyond that range.
SineCosine SineAndCosine(double radians);

// The same two values before rounding, as normalised double-double sums
// within 2^-104 of the true sine and cosine, relatively: the rounding of the
// double-double arithmetic itself. Their high parts are SineAndCosine's.
struct SineCosineDoubleDouble {
    DoubleDouble sine;
    DoubleDouble cosine;
};
SineCosineDoubleDouble SineAndCosineDoubleDouble(double radians);

// Where each series hands over from plain doubles to double-doubles, at the
// square of a reduced angle (|r| <= pi/4): value is the sum of its terms
// first .. end - 1 over square^first, by Horner's rule in plain doubles as
// the series evaluation forms it. Terms from end on are left out.
struct SeriesTail {
    double value;
    int first;
    int end;
};
SeriesTail SineSeriesTail(double square);
SeriesTail CosineSeriesTail(double square);

}  // namespace tavrel

#endif
