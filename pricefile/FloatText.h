// Floating-point numbers to text and back, correctly rounded and the same
// bytes on every platform: std::to_chars and std::from_chars where the C++
// library has them for floating point, else the C library's correctly
// rounded conversions (emscripten's libc++ has no floating-point charconv).
#ifndef TAVREL_PRICEFILE_FLOAT_TEXT_H
#define TAVREL_PRICEFILE_FLOAT_TEXT_H

namespace pricefile {

enum class FloatParse { Ok, OutOfRange, Invalid };

// [first, last) in plain C notation (sign, digits, '.', exponent) rounded to
// the nearest value. OutOfRange when that is infinite or zero for a number
// that is not; the value is then left alone.
FloatParse ParseFloat(const char *first, const char *last, float &value);
FloatParse ParseDouble(const char *first, const char *last, double &value);

// The shortest text that reads back as `value`, as std::to_chars writes it
// (fixed or scientific, whichever is shorter; 1e+38); at most 32 characters.
char *PutShortestFloat(float value, char *at);

// `value` in fixed point with `decimals` digits after the mark (the largest
// double takes 309 digits before it); at most `room` characters.
char *PutFixedPoint(double value, int decimals, char *at, unsigned room);

// The same through the C library, whatever the C++ library has: for tests.
namespace clibrary {
FloatParse ParseFloat(const char *first, const char *last, float &value);
FloatParse ParseDouble(const char *first, const char *last, double &value);
char *PutShortestFloat(float value, char *at);
char *PutFixedPoint(double value, int decimals, char *at, unsigned room);
}  // namespace clibrary

}  // namespace pricefile

#endif
