/*
 * Computes the expected results that the library is compared with. Each step of Filter and
 * Oscillator copies five inputs, takes their median and feeds it into a recursion held in double,
 * whose weights come from Coefficient once per call. Median picks one of two selectors by whether
 * the whole window lies strictly between the two limits. No state outlives a call.
 */
#include "ReferenceModel.h"

#include "QuadPrecision.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace model {
namespace {

// Entries equal to this value count as struck out, so it must lie below every value the marker
// selector is given.
const float kMarker = -3.4e38f;
const float kMinimumStart = 3.4e38f;

bool IsValidContent(float v) { return v > kMarker && v < kMinimumStart; }

// The selector exactly as described: strike with the marker value twice.
float MarkerMedian(const float window[5]) {
    // Striking overwrites entries, so it works on a copy.
    float a[5];
    std::copy(window, window + 5, a);
    for (int pass = 0; pass < 2; ++pass) {
        // Starting at the marker keeps struck entries from becoming the maximum. The strict
        // comparisons let the first of equal values win, which decides which zero survives when
        // signs differ.
        float maximum = kMarker, minimum = kMinimumStart;
        int maxIndex = 0, minIndex = 0;
        for (int j = 0; j < 5; ++j) {
            float v = a[j];
            if (v > maximum) {
                maximum = v;
                maxIndex = j;
            }
            if (v < minimum && v > kMarker) {
                minimum = v;
                minIndex = j;
            }
        }
        // {3, 1, 5, 2, 4} loses 5 and 1, then 4 and 2, leaving 3. With five equal values both
        // indices coincide, so each pass strikes one entry and three remain; the first of them is
        // returned.
        a[maxIndex] = kMarker;
        a[minIndex] = kMarker;
    }
    for (int j = 0; j < 5; ++j)
        if (a[j] > kMarker) return a[j];
    return kMarker;  // not reached for valid content
}

// Outside the valid content: NaN wins; otherwise strike the first largest
// and first smallest of what is left, twice, by removing them from a list.
float ListMedian(const float window[5]) {
    for (int j = 0; j < 5; ++j)
        if (std::isnan(window[j])) return window[j];
    // Each value carries its slot so that removal goes by position and duplicates of a struck
    // value stay. remove_if keeps the order, so ties still go to the earliest slot.
    std::vector<std::pair<float, int>> left;
    for (int j = 0; j < 5; ++j) left.push_back({window[j], j});
    auto byValue = [](auto &x, auto &y) { return x.first < y.first; };
    for (int pass = 0; pass < 2; ++pass) {
        int maxSlot = std::max_element(left.begin(), left.end(), byValue)->second;
        int minSlot = std::min_element(left.begin(), left.end(), byValue)->second;
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [&](auto &e) { return e.second == maxSlot || e.second == minSlot; }),
                   left.end());
    }
    return left.front().first;
}

}  // namespace

float Median(const float window[5]) {
    // NaN fails both comparisons, so a single NaN or out-of-range value sends the whole window to
    // the list version.
    return std::all_of(window, window + 5, IsValidContent) ? MarkerMedian(window) : ListMedian(window);
}

double Angle(int32_t period, double cycleFactor) {
    double factor = 3.1415926535 / 180.0;
    return ((factor * cycleFactor) * 360.0) / (double)period;
}

double Coefficient(int32_t period, double cycleFactor) {
    double theta = Angle(period, cycleFactor);
    double c = (double)QuadCosine((Quad)theta);
    double s = (double)QuadSine((Quad)theta);
    // Period 10 with factor 1.0 has an angle of about 0.6283, cosine 0.8090 and sine 0.5878,
    // giving (1.3968 - 1) / 0.8090, about 0.4905.
    return ((s + c) - 1.0) / c;
}

void Filter(const float *input, int32_t period, int32_t sampleCount, float *result) {
    double a1 = Coefficient(period, 1.0);
    double S = 0.0, S1;
    for (int32_t i = 4; i < sampleCount; i++) {
        float window[5];
        // Read afresh at every step: when result overlaps input, later windows must see the
        // entries already written.
        for (int j = 0; j < 5; j++) window[j] = input[i - 4 + j];
        S1 = S;
        double m = Median(window);
        // The recursion starts from zero and keeps double precision; only the stored entry is
        // narrowed. A constant 100 with period 10 gives about 49.05 at index 4, then 74.04.
        S = (m * a1) + ((1.0 - a1) * S1);
        result[i] = (float)S;
    }
}

void Oscillator(const float *input, int32_t period, int32_t highPassPeriod, int32_t sampleCount, float *result) {
    double a1 = Coefficient(period, 1.0);
    double a2 = Coefficient(highPassPeriod, 0.707);
    double S = 0.0, S1 = 0.0, S2 = 0.0, O = 0.0, O1 = 0.0, O2 = 0.0;
    for (int32_t i = 4; i < sampleCount; i++) {
        float window[5];
        for (int j = 0; j < 5; j++) window[j] = input[i - 4 + j];
        // Oldest first: moving S into S1 before this would lose the value S2 needs.
        S2 = S1;
        S1 = S;
        double m = Median(window);
        S = (m * a1) + ((1.0 - a1) * S1);
        O2 = O1;
        O1 = O;
        double k = (1.0 - a2 / 2.0) * (1.0 - a2 / 2.0);
        O = (k * ((S - 2.0 * S1) + S2) + (2.0 * (1.0 - a2)) * O1) - ((1.0 - a2) * (1.0 - a2)) * O2;
        result[i] = (float)O;
    }
}

}  // namespace model
