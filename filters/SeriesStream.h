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
#include "Recursions.h"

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
        for (int slot = 0; slot < 4; ++slot) window[slot] = window[slot + 1];
        window[4] = price;
        if (earlierPrices < TAVREL_FIRST_WRITTEN) {
            ++earlierPrices;
            return false;
        }
        const double smoothed = smoother.Step(static_cast<double>(MedianOfFive(window)));
        filter = static_cast<float>(smoothed);
        oscillator = static_cast<float>(highPass.Step(smoothed));
        return true;
    }

    ExponentialSmoother smoother;
    TwoPoleHighPass highPass;
    float window[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // the last five prices, oldest first
    int32_t earlierPrices = 0;                         // before the newest, up to TAVREL_FIRST_WRITTEN
};

static_assert(std::is_trivially_copyable<SeriesStream>::value, "a host saves a stream by copying its bytes");

}  // namespace tavrel

#endif
