// Sine and cosine in quadruple precision from GCC's libquadmath. Declared
// here rather than through quadmath.h, which only gcc's own include
// directory carries.
#ifndef TAVREL_QUAD_PRECISION_H
#define TAVREL_QUAD_PRECISION_H

extern "C" __float128 sinq(__float128);
extern "C" __float128 cosq(__float128);

#endif
