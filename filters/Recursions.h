// The two recursions, grouped exactly as written: every operation rounds to
// double, nothing is fused or reordered.
#ifndef TAVREL_RECURSIONS_H
#define TAVREL_RECURSIONS_H

namespace tavrel {

// S = (m * a1) + ((1 - a1) * S1), starting from S = 0. The product m * a1
// does not depend on the history, so a caller may form it ahead of time
// (Gain() * m) and step with it.
struct ExponentialSmoother {
    explicit ExponentialSmoother(double coefficient) : gain(coefficient), retention(1.0 - coefficient) {}

    double Gain() const { return gain; }

    static constexpr bool kGainsInPairs = false;

    double Step(double median) { return StepGained(median * gain); }

    double StepGained(double gainedMedian) {
        smoothed = gainedMedian + (retention * smoothed);
        return smoothed;
    }

    template <int N>
    void StepBlock(const double (&gainedMedians)[N], float *result) {
        for (int k = 0; k < N; ++k) result[k] = static_cast<float>(StepGained(gainedMedians[k]));
    }

    double gain;
    double retention;
    double smoothed = 0.0;
};

// O = (k * ((S - 2 S1) + S2) + 2 (1 - a2) O1) - (1 - a2)^2 O2, starting from zero.
struct TwoPoleHighPass {
    explicit TwoPoleHighPass(double coefficient)
        : inputGain((1.0 - coefficient / 2.0) * (1.0 - coefficient / 2.0)),
          firstFeedback(2.0 * (1.0 - coefficient)),
          secondFeedback((1.0 - coefficient) * (1.0 - coefficient)) {}

    double Step(double smoothed) { return Feedback(Drive(smoothed)); }

    // k * ((S - 2 S1) + S2): the part that does not depend on the output.
    double Drive(double smoothed) {
        const double drive = inputGain * ((smoothed - 2.0 * previousInput) + inputBeforeThat);
        inputBeforeThat = previousInput;
        previousInput = smoothed;
        return drive;
    }

    double Feedback(double drive) {
        const double output = (drive + firstFeedback * previousOutput) - secondFeedback * outputBeforeThat;
        outputBeforeThat = previousOutput;
        previousOutput = output;
        return output;
    }

    double inputGain;
    double firstFeedback;
    double secondFeedback;
    double previousInput = 0.0;
    double inputBeforeThat = 0.0;
    double previousOutput = 0.0;
    double outputBeforeThat = 0.0;
};

}  // namespace tavrel

#endif
