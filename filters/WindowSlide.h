// One series' window moved on by a price: the last four prices, oldest
// first, become the last four of the five they make with it, and the
// median of those five is found by the batch's pair network, the five in
// the lanes of two vectors (before, oldest to fourth, and after, second to
// newest) where there are vectors, else by the scalar network. Where the
// network cannot decide (see MedianBlock.h) the caller strikes out the
// oldest price and the window as stored.
// The window is loaded and stored whole, so that a store the next push
// reads back is of the same size and place, and is forwarded.
#ifndef TAVREL_WINDOW_SLIDE_H
#define TAVREL_WINDOW_SLIDE_H

#include "MedianBlock.h"

#if !defined(TAVREL_FORCE_SCALAR_MEDIAN)
#include "LaneQuads.h"
#endif

namespace tavrel {

#if defined(TAVREL_LANE_QUADS) && !defined(TAVREL_FORCE_SCALAR_MEDIAN)

class WindowSlide {
public:
    WindowSlide(float (&window)[4], float price) : before_(LoadLanes(window)) {
#if defined(__SSE2__)
        newest_ = _mm_move_ss(before_, _mm_set_ss(price));
        after_ = _mm_shuffle_ps(newest_, newest_, _MM_SHUFFLE(0, 3, 2, 1));
#else
        newest_ = vdupq_n_f32(price);
        after_ = vextq_f32(before_, newest_, 1);
#endif
        StoreLanes(window, after_);
    }

    bool NetworkDecides(float &median) const {
        // Lane k pairs the prices k and k + 1; lane 0 of each with lane 2
        // gives the first window's pair minima and maxima.
        const LaneQuad minima = PairMin(before_, after_), maxima = PairMax(before_, after_);
        median = FirstLane(MedianOfPairs(minima, Upper(minima), maxima, Upper(maxima), newest_));
        return UnorderedLanes(before_, after_) == 0 && median != 0.0f;
    }

    // The price that fell out of the window.
    float Oldest() const { return FirstLane(before_); }

private:
#if defined(__SSE2__)
    static LaneQuad Upper(LaneQuad q) { return _mm_movehl_ps(q, q); }
    static float FirstLane(LaneQuad q) { return _mm_cvtss_f32(q); }
#else
    static LaneQuad Upper(LaneQuad q) { return vextq_f32(q, q, 2); }
    static float FirstLane(LaneQuad q) { return vgetq_lane_f32(q, 0); }
#endif
    LaneQuad before_, newest_, after_;  // newest_: the price in lane 0
};

#else

class WindowSlide {
public:
    WindowSlide(float (&window)[4], float price) : five_{window[0], window[1], window[2], window[3], price} {
        for (int j = 0; j < 4; ++j) window[j] = five_[j + 1];
    }

    bool NetworkDecides(float &median) const { return NetworkDecidesMedian(five_, median); }

    float Oldest() const { return five_[0]; }

private:
    float five_[5];
};

#endif

}  // namespace tavrel

#endif
