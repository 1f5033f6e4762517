// One series fed a price at a time: the five-sample window, the median, the
// smoothing and the high-pass steps of the two batch routines, in the same
// order and with the same recursions, so that after the price at index i the
// two values are the batch's result[i] on any series that starts with these
// prices. Trivially copyable: a copy continues exactly as the original would.
#ifndef TAVREL_SERIES_STREAM_H
#define TAVREL_SERIES_STREAM_H

#include <cstdint>
#include <type_traits>

#include "Filters.h"
#include "MedianBlock.h"
#include "Recursions.h"
#include "WindowSlide.h"

namespace tavrel {

struct SeriesStream {
    // With no prices yet: the coefficients computed once, as the batch does
    // before its loop, and every history value zero.
    static SeriesStream Start(int32_t smoothingPeriod, int32_t highPassPeriod) {
        return {ExponentialSmoother(PeriodCoefficient(smoothingPeriod, kSmoothingCycleFactor)),
                TwoPoleHighPass(PeriodCoefficient(highPassPeriod, kHighPassCycleFactor))};
    }

    // Whether the window is full, that is whether filter and oscillator were
    // written.
    bool Push(float price, float &filter, float &oscillator) {
        const WindowSlide slide(window, price);
        if (__builtin_expect(earlierPrices < TAVREL_FIRST_WRITTEN, 0)) {
            ++earlierPrices;
            return false;
        }
        float median;
        if (__builtin_expect(!slide.NetworkDecides(median), 0))
            return StepStruckOut(slide.Oldest(), filter, oscillator);
        Step(median, filter, oscillator);
        return true;
    }

    void Step(float median, float &filter, float &oscillator) {
        const double smoothed = smoother.Step(static_cast<double>(median));
        filter = static_cast<float>(smoothed);
        oscillator = static_cast<float>(highPass.Step(smoothed));
    }

    // Out of line and called last, so that Push itself calls nothing and
    // needs no frame.
    __attribute__((noinline)) bool StepStruckOut(float oldest, float &filter, float &oscillator) {
        const float five[5] = {oldest, window[0], window[1], window[2], window[3]};
        Step(MedianOfFive(five), filter, oscillator);
        return true;
    }

    ExponentialSmoother smoother;
    TwoPoleHighPass highPass;
    float window[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // the last four prices, oldest first
    int32_t earlierPrices = 0;                   // before the newest, up to TAVREL_FIRST_WRITTEN
};

static_assert(std::is_trivially_copyable<SeriesStream>::value, "a host saves a stream by copying its bytes");

}  // namespace tavrel

#endif
