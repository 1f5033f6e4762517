// One new price of each of many series with the same periods, the series in
// vector lanes: SeriesStream's window, median and recursions lane by lane,
// in its order (no fused operation), so that every lane gives the bits one
// SeriesStream gives for that series. The state is a structure of arrays,
// 52 bytes a series, so that a panel of thousands stays in cache; the
// coefficients are one SeriesStream's, shared by all.
//
// A series whose price is NaN may be skipped (skipNaN): its state stays as
// it was and both its values are NaN. Values a push does not write (the
// first four prices) are NaN too.
#ifndef TAVREL_STREAM_LANES_H
#define TAVREL_STREAM_LANES_H

#include <cstdint>
#include <limits>

#include "SeriesStream.h"

#if defined(__SSE2__) && !defined(TAVREL_FORCE_SCALAR_MEDIAN)
#include <emmintrin.h>

#include "LaneDoublesSse2.h"
#include "MedianNetworkSse2.h"
#define TAVREL_STREAM_LANES_SSE2
#endif

namespace tavrel {

// Each array holds one entry per series.
struct StreamLanes {
    float *window[4];  // the last four prices, oldest first
    double *smoothed, *previousSmoothed, *output, *previousOutput;
    int32_t *earlierPrices;  // as SeriesStream's
};

// Series k of lanes as a SeriesStream that continues as it does, from the
// shared coefficients of start.
inline SeriesStream StreamOfLane(const SeriesStream &start, const StreamLanes &lanes, int64_t k) {
    SeriesStream stream = start;
    stream.smoother.smoothed = lanes.smoothed[k];
    stream.highPass.previousInput = lanes.smoothed[k];
    stream.highPass.inputBeforeThat = lanes.previousSmoothed[k];
    stream.highPass.previousOutput = lanes.output[k];
    stream.highPass.outputBeforeThat = lanes.previousOutput[k];
    for (int j = 0; j < 4; ++j) stream.window[j] = lanes.window[j][k];
    stream.earlierPrices = lanes.earlierPrices[k];
    return stream;
}

// The state of stream as series k of lanes. (Its smoother's value is always
// its high-pass's previous input.)
inline void SetLane(const SeriesStream &stream, const StreamLanes &lanes, int64_t k) {
    lanes.smoothed[k] = stream.highPass.previousInput;
    lanes.previousSmoothed[k] = stream.highPass.inputBeforeThat;
    lanes.output[k] = stream.highPass.previousOutput;
    lanes.previousOutput[k] = stream.highPass.outputBeforeThat;
    for (int j = 0; j < 4; ++j) lanes.window[j][k] = stream.window[j];
    lanes.earlierPrices[k] = stream.earlierPrices;
}

// Series k alone, through SeriesStream itself.
inline void PushLane(const SeriesStream &start, const StreamLanes &lanes, int64_t k, float price, bool skipNaN,
                     float &filter, float &oscillator) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    filter = oscillator = nan;
    if (skipNaN && price != price) return;
    SeriesStream stream = StreamOfLane(start, lanes, k);
    if (!stream.Push(price, filter, oscillator)) filter = oscillator = nan;
    SetLane(stream, lanes, k);
}

#if defined(TAVREL_STREAM_LANES_SSE2)

inline __m128 Choose(__m128 mask, __m128 ifSet, __m128 otherwise) {
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, otherwise));
}

inline LaneDoublesSse2::Doubles Choose(__m128 mask, LaneDoublesSse2::Doubles ifSet,
                                       LaneDoublesSse2::Doubles otherwise) {
    // The four float masks widened to two pairs of double masks.
    const __m128d low = _mm_castps_pd(_mm_unpacklo_ps(mask, mask)), high = _mm_castps_pd(_mm_unpackhi_ps(mask, mask));
    return {_mm_or_pd(_mm_and_pd(low, ifSet.low), _mm_andnot_pd(low, otherwise.low)),
            _mm_or_pd(_mm_and_pd(high, ifSet.high), _mm_andnot_pd(high, otherwise.high))};
}

// Series k .. k + 3.
inline void PushFourLanes(const SeriesStream &start, const StreamLanes &lanes, int64_t k, const float *prices,
                          bool skipNaN, float *filters, float *oscillators) {
    using D = LaneDoublesSse2;
    const __m128 price = _mm_loadu_ps(prices + k);
    const __m128 w0 = _mm_loadu_ps(lanes.window[0] + k), w1 = _mm_loadu_ps(lanes.window[1] + k),
                 w2 = _mm_loadu_ps(lanes.window[2] + k), w3 = _mm_loadu_ps(lanes.window[3] + k);
    const __m128i earlier = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes.earlierPrices + k));
    const __m128 skipped = skipNaN ? _mm_cmpunord_ps(price, price) : _mm_setzero_ps();
    const __m128 filling = _mm_castsi128_ps(_mm_cmplt_epi32(earlier, _mm_set1_epi32(TAVREL_FIRST_WRITTEN)));
    const __m128 stepping = _mm_andnot_ps(_mm_or_ps(skipped, filling), _mm_castsi128_ps(_mm_set1_epi32(-1)));

    const int steps = _mm_movemask_ps(stepping);
    // Usually every lane steps: nothing to keep, nothing to count.
    const bool allStep = steps == 0xF;
    if (allStep) {
        _mm_storeu_ps(lanes.window[0] + k, w1);
        _mm_storeu_ps(lanes.window[1] + k, w2);
        _mm_storeu_ps(lanes.window[2] + k, w3);
        _mm_storeu_ps(lanes.window[3] + k, price);
    } else {
        _mm_storeu_ps(lanes.window[0] + k, Choose(skipped, w0, w1));
        _mm_storeu_ps(lanes.window[1] + k, Choose(skipped, w1, w2));
        _mm_storeu_ps(lanes.window[2] + k, Choose(skipped, w2, w3));
        _mm_storeu_ps(lanes.window[3] + k, Choose(skipped, w3, price));
        // A filling lane that is not skipped counts one more price (the mask is -1).
        _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes.earlierPrices + k),
                         _mm_sub_epi32(earlier, _mm_castps_si128(_mm_andnot_ps(skipped, filling))));
    }
    if (steps == 0) {
        const __m128 nan = _mm_set1_ps(std::numeric_limits<float>::quiet_NaN());
        _mm_storeu_ps(filters + k, nan);
        _mm_storeu_ps(oscillators + k, nan);
        return;
    }

    __m128 median = NetworkMedian(w0, w1, w2, w3, price);
    // As NetworkDecidesMedian: a NaN in the window, or a zero median, is the
    // strike-out's.
    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(w0, w1), _mm_add_ps(w2, w3)), price);
    const int struckOut =
        _mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(sum, sum), _mm_cmpeq_ps(median, _mm_setzero_ps()))) & steps;
    if (__builtin_expect(struckOut != 0, 0)) {
        float window[4][4], newest[4], medians[4];
        _mm_storeu_ps(window[0], w0);
        _mm_storeu_ps(window[1], w1);
        _mm_storeu_ps(window[2], w2);
        _mm_storeu_ps(window[3], w3);
        _mm_storeu_ps(newest, price);
        _mm_storeu_ps(medians, median);
        for (int lane = 0; lane < 4; ++lane)
            if ((struckOut >> lane) & 1) {
                const float five[5] = {window[0][lane], window[1][lane], window[2][lane], window[3][lane],
                                       newest[lane]};
                medians[lane] = MedianOfFive(five);
            }
        median = _mm_loadu_ps(medians);
    }

    const D::Doubles gain{_mm_set1_pd(start.smoother.gain), _mm_set1_pd(start.smoother.gain)};
    const D::Doubles retention{_mm_set1_pd(start.smoother.retention), _mm_set1_pd(start.smoother.retention)};
    const D::Doubles inputGain{_mm_set1_pd(start.highPass.inputGain), _mm_set1_pd(start.highPass.inputGain)};
    const D::Doubles firstFeedback{_mm_set1_pd(start.highPass.firstFeedback),
                                   _mm_set1_pd(start.highPass.firstFeedback)};
    const D::Doubles secondFeedback{_mm_set1_pd(start.highPass.secondFeedback),
                                    _mm_set1_pd(start.highPass.secondFeedback)};
    const D::Doubles two{_mm_set1_pd(2.0), _mm_set1_pd(2.0)};
    const D::Doubles s1 = D::Load(lanes.smoothed + k), s2 = D::Load(lanes.previousSmoothed + k);
    const D::Doubles o1 = D::Load(lanes.output + k), o2 = D::Load(lanes.previousOutput + k);
    const D::Doubles s = D::Add(D::Mul(D::Widen(median), gain), D::Mul(retention, s1));
    const D::Doubles drive = D::Mul(inputGain, D::Add(D::Sub(s, D::Mul(two, s1)), s2));
    const D::Doubles o = D::Sub(D::Add(drive, D::Mul(firstFeedback, o1)), D::Mul(secondFeedback, o2));
    if (allStep) {
        D::Store(lanes.smoothed + k, s);
        D::Store(lanes.previousSmoothed + k, s1);
        D::Store(lanes.output + k, o);
        D::Store(lanes.previousOutput + k, o1);
        _mm_storeu_ps(filters + k, D::Narrow(s));
        _mm_storeu_ps(oscillators + k, D::Narrow(o));
        return;
    }
    D::Store(lanes.smoothed + k, Choose(stepping, s, s1));
    D::Store(lanes.previousSmoothed + k, Choose(stepping, s1, s2));
    D::Store(lanes.output + k, Choose(stepping, o, o1));
    D::Store(lanes.previousOutput + k, Choose(stepping, o1, o2));
    const __m128 nan = _mm_set1_ps(std::numeric_limits<float>::quiet_NaN());
    _mm_storeu_ps(filters + k, Choose(stepping, D::Narrow(s), nan));
    _mm_storeu_ps(oscillators + k, Choose(stepping, D::Narrow(o), nan));
}

#endif

// prices[k] into series k, for k in [first, first + count).
inline void PushLanes(const SeriesStream &start, const StreamLanes &lanes, int64_t first, int64_t count,
                      const float *prices, bool skipNaN, float *filters, float *oscillators) {
    int64_t k = first;
    const int64_t end = first + count;
#if defined(TAVREL_STREAM_LANES_SSE2)
    for (; end - k >= 4; k += 4) PushFourLanes(start, lanes, k, prices, skipNaN, filters, oscillators);
#endif
    for (; k < end; ++k) PushLane(start, lanes, k, prices[k], skipNaN, filters[k], oscillators[k]);
}

}  // namespace tavrel

#endif
