#include "SineCosine.h"

#include <cstdint>
#include <limits>

#include "DoubleDouble.h"

namespace tavrel {
namespace {

// pi/2 as the unevaluated sum of three doubles (about 160 bits).
constexpr double kHalfPi[3] = {1.5707963267948966, 6.123233995736766e-17, -1.4973849048591698e-33};
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kLargestAngle = 1048576.0;

// Taylor coefficients (-1)^j / (2j+1)! and (-1)^j / (2j)!, each the nearest
// double-double. With |r| <= pi/4 the first omitted term is below 2^-110 of
// the result, far under the 2^-104 that the double-double arithmetic's own
// rounding leaves.
constexpr DoubleDouble kSineSeries[] = {
    {1.0, 0.0},
    {-0.16666666666666666, -9.25185853854297e-18},
    {0.008333333333333333, 1.1564823173178714e-19},
    {-0.0001984126984126984, -1.7209558293420705e-22},
    {2.7557319223985893e-06, -1.858393274046472e-22},
    {-2.505210838544172e-08, 1.448814070935912e-24},
    {1.6059043836821613e-10, 1.2585294588752098e-26},
    {-7.647163731819816e-13, -7.03872877733453e-30},
    {2.8114572543455206e-15, 1.6508842730861433e-31},
    {-8.22063524662433e-18, -2.2141894119604265e-34},
    {1.9572941063391263e-20, -1.3643503830087908e-36},
    {-3.868170170630684e-23, 8.843177655482344e-40},
    {6.446950284384474e-26, -1.9330404233703465e-42},
    {-9.183689863795546e-29, -1.4303150396787322e-45},
};
constexpr DoubleDouble kCosineSeries[] = {
    {1.0, 0.0},
    {-0.5, 0.0},
    {0.041666666666666664, 2.3129646346357427e-18},
    {-0.001388888888888889, 5.300543954373577e-20},
    {2.48015873015873e-05, 2.1511947866775882e-23},
    {-2.755731922398589e-07, -2.3767714622250297e-23},
    {2.08767569878681e-09, -1.20734505911326e-25},
    {-1.1470745597729725e-11, -2.0655512752830745e-28},
    {4.779477332387385e-14, 4.399205485834081e-31},
    {-1.5619206968586225e-16, -1.1910679660273754e-32},
    {4.110317623312165e-19, 1.4412973378659527e-36},
    {-8.896791392450574e-22, 7.911402614872376e-38},
    {1.6117375710961184e-24, -3.6846573564509766e-41},
    {-2.4795962632247976e-27, 1.2953730964765229e-43},
    {3.279889237069838e-30, 1.5117542744029879e-46},
};

// Horner's rule in the square of the angle. The last kPlainTerms terms are
// small enough (below 1/19! times (pi/4)^18) that plain doubles carry them:
// their rounding errors stay under 2^-110 of the result.
constexpr int kPlainTerms = 5;

template <int Count>
double PlainTail(const DoubleDouble (&series)[Count], double square) {
    double tail = series[Count - 1].hi;
    for (int j = Count - 2; j >= Count - kPlainTerms; --j) tail = tail * square + series[j].hi;
    return tail;
}

template <int Count>
DoubleDouble EvaluateInSquare(const DoubleDouble (&series)[Count], DoubleDouble square) {
    DoubleDouble sum = {PlainTail(series, square.hi), 0.0};
    for (int j = Count - kPlainTerms - 1; j >= 0; --j) sum = Add(Multiply(sum, square), series[j]);
    return sum;
}

template <int Count>
SeriesTail TailOf(const DoubleDouble (&series)[Count], double square) {
    return {PlainTail(series, square), Count - kPlainTerms, Count};
}

DoubleDouble Negated(DoubleDouble x) { return {-x.hi, -x.lo}; }

struct Reduced {
    DoubleDouble remainder;  // radians - quadrant * pi/2, |remainder| <= pi/4
    unsigned quadrant;       // quadrant mod 4
};

Reduced ReduceByHalfPi(double radians) {
    const double scaled = radians * kTwoOverPi;
    const auto nearest = static_cast<int64_t>(scaled + (scaled < 0.0 ? -0.5 : 0.5));
    const auto multiple = static_cast<double>(nearest);
    const DoubleDouble first = TwoProduct(multiple, kHalfPi[0]);
    const DoubleDouble second = TwoProduct(multiple, kHalfPi[1]);
    // Exact: radians and multiple * pi/2 lie within a factor of two of each other.
    DoubleDouble remainder = {radians - first.hi, 0.0};
    remainder = Add(remainder, -first.lo);
    remainder = Add(remainder, -second.hi);
    remainder = Add(remainder, -second.lo);
    remainder = Add(remainder, -(multiple * kHalfPi[2]));
    return {remainder, static_cast<unsigned>(static_cast<uint64_t>(nearest) & 3u)};
}

}  // namespace

SineCosineDoubleDouble SineAndCosineDoubleDouble(double radians) {
    if (!(radians >= -kLargestAngle && radians <= kLargestAngle)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {{nan, nan}, {nan, nan}};
    }
    const Reduced reduced = ReduceByHalfPi(radians);
    const DoubleDouble square = Multiply(reduced.remainder, reduced.remainder);
    const DoubleDouble sine = Multiply(EvaluateInSquare(kSineSeries, square), reduced.remainder);
    const DoubleDouble cosine = EvaluateInSquare(kCosineSeries, square);
    switch (reduced.quadrant) {
        case 0: return {sine, cosine};
        case 1: return {cosine, Negated(sine)};
        case 2: return {Negated(sine), Negated(cosine)};
        default: return {Negated(cosine), sine};
    }
}

SineCosine SineAndCosine(double radians) {
    // Each result is normalised, so its high part is the nearest double.
    const SineCosineDoubleDouble unrounded = SineAndCosineDoubleDouble(radians);
    return {unrounded.sine.hi, unrounded.cosine.hi};
}

SeriesTail SineSeriesTail(double square) { return TailOf(kSineSeries, square); }

SeriesTail CosineSeriesTail(double square) { return TailOf(kCosineSeries, square); }

}  // namespace tavrel
