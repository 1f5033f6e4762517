// Sine and cosine in quadruple precision from GCC's libquadmath. Declared
// here rather than through quadmath.h, which only gcc's own include
// directory carries.
#ifndef TAVREL_QUAD_PRECISION_H
#define TAVREL_QUAD_PRECISION_H

extern "C" __float128 sinq(__float128);
extern "C" __float128 cosq(__float128);

// Quadruple precision carries 113 bits, so rounding its result to double is
// the correctly rounded value unless it sits within 2^-60 ulp of a midpoint.
inline double RoundedSine(double x) { return static_cast<double>(sinq(static_cast<__float128>(x))); }
inline double RoundedCosine(double x) { return static_cast<double>(cosq(static_cast<__float128>(x))); }

#endif
