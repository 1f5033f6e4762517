// Sine and cosine in quadruple precision. Where long double is IEEE binary128
// (AArch64 Linux) the C library's sinl and cosl work in it; elsewhere GCC's
// libquadmath does, declared here rather than through quadmath.h, which only
// gcc's own include directory carries.
#ifndef TAVREL_QUAD_PRECISION_H
#define TAVREL_QUAD_PRECISION_H

#if __LDBL_MANT_DIG__ == 113

#include <cmath>

using Quad = long double;
inline Quad QuadSine(Quad x) { return sinl(x); }
inline Quad QuadCosine(Quad x) { return cosl(x); }

#else

extern "C" __float128 sinq(__float128);
extern "C" __float128 cosq(__float128);

using Quad = __float128;
inline Quad QuadSine(Quad x) { return sinq(x); }
inline Quad QuadCosine(Quad x) { return cosq(x); }

#endif

// Quadruple precision carries 113 bits, so rounding its result to double is
// the correctly rounded value unless it sits within 2^-60 ulp of a midpoint.
inline double RoundedSine(double x) { return static_cast<double>(QuadSine(static_cast<Quad>(x))); }
inline double RoundedCosine(double x) { return static_cast<double>(QuadCosine(static_cast<Quad>(x))); }

#endif
