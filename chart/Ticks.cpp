/*
 * Turns a range into labelled ticks: NumberTicks picks a round step, StepsWithin finds its
 * multiples inside the range, and NumberLabel writes each to the precision of the step.
 * NumberTicksThatFit repeats this with a falling target count until the labels have room.
 */
#include "Ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "FloatText.h"

namespace chart {
namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// 5.01e15 rather than 5.01e+15.
std::string Scientific(double value, int significant) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, value);
    std::string text = buffer;
    const size_t e = text.find('e');
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent.front() == '-';
    // Strips the plus sign and padding zeros, so e+15 ends as e15 and e-05 as e-5; e+00 leaves
    // nothing, hence the "0" below.
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    return text.substr(0, e + 1) + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
}

// The number of whole steps to the first tick at or above `low`, and how
// many ticks there are up to `high`, at most `most`.
struct StepSpan {
    double first, count;
};
StepSpan StepsWithin(Range range, double step, double most) {
    const double first = std::ceil(range.low / step);
    // The nudge keeps a last tick that division puts just short: 0.3 / 0.1 comes out below 3.
    const double last = std::floor(range.high / step + 1e-9);
    return {first, std::clamp(last - first + 1, 0.0, most)};
}

}  // namespace

std::string FixedPoint(double value, int decimals) {
    char buffer[400];  // the largest double has 309 digits
    return std::string(buffer, pricefile::PutFixedPoint(value, decimals, buffer, sizeof buffer));
}

Range Padded(double low, double high) {
    if (high > low) {
        const double pad = (high * 0.5 - low * 0.5) * 0.1;  // 5% of the span, which may exceed the largest double
        return {std::max(low - pad, -kLargest), std::min(high + pad, kLargest)};
    }
    // The floor keeps the pad from vanishing for tiny values; 200 gives 198 to 202, and 0 gives -1
    // to 1.
    const double pad = low == 0 ? 1 : std::max(std::abs(low) * 0.01, std::numeric_limits<double>::min());
    return {low - pad, high + pad};
}

std::string NumberLabel(double value, double step) {
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    if (std::abs(value) < step * 1e-9) value = 0;
    const double magnitude = std::max(std::abs(value), step);
    if (decimals <= 8 && magnitude < 1e9) return FixedPoint(value, decimals);
    if (value == 0) return "0";
    // Digits from the leading one down to the step's: 1.25e15 with a step of 5e13 needs 15 - 13 +
    // 1 = 3.
    const int significant =
        static_cast<int>(std::floor(std::log10(magnitude)) - std::floor(std::log10(step) + 1e-9)) + 1;
    return Scientific(value, std::clamp(significant, 1, 17));
}

std::vector<Tick> NumberTicks(Range range, int count, double smallestStep) {
    // Halving before subtracting keeps huge ranges from overflowing. For 0 to 100 and a count of
    // 5, rough is 20, power 10 and ratio 2, so the step is 20 and six ticks result.
    const double rough = (range.high * 0.5 - range.low * 0.5) / count * 2;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double ratio = rough / power;
    const double step = std::max(smallestStep, power * (ratio < 1.5 ? 1 : ratio < 3.5 ? 2 : ratio < 7.5 ? 5 : 10));
    const StepSpan steps = StepsWithin(range, step, 4.0 * count + 2);
    std::vector<Tick> ticks;
    for (double i = 0; i < steps.count; ++i) {
        const double value = (steps.first + i) * step;
        ticks.push_back({value, NumberLabel(value, step), ""});
    }
    return ticks;
}

std::vector<Tick> NumberTicksThatFit(Range range, int most, double room, double smallestStep) {
    for (int count = most;; --count) {
        std::vector<Tick> ticks = NumberTicks(range, count, smallestStep);
        if (count <= 2 || ticks.size() < 2) return ticks;
        size_t longest = 0;
        for (const Tick &tick : ticks) longest = std::max(longest, tick.label.size());
        // Characters between neighbouring ticks: a step of 20 on 0 to 100 with 60 characters of
        // room gives 12.
        const double apart = (ticks[1].value - ticks[0].value) / (range.high * 0.5 - range.low * 0.5) * 0.5 * room;
        if (apart >= static_cast<double>(longest) + 2) return ticks;
    }
}

}  // namespace chart
