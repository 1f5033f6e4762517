// The two recursions, one step at a time, grouped exactly as written: every
// operation rounds to double, nothing is fused or reordered.
#ifndef TAVREL_RECURSIONS_H
#define TAVREL_RECURSIONS_H

namespace tavrel {

// S = (m * a1) + ((1 - a1) * S1), starting from S = 0.
struct ExponentialSmoother {
    explicit ExponentialSmoother(double coefficient)
        : gain(coefficient), retention(1.0 - coefficient) {}

    double Step(double median) {
        smoothed = (median * gain) + (retention * smoothed);
        return smoothed;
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

    double Step(double smoothed) {
        const double output = (inputGain * ((smoothed - 2.0 * previousInput) + inputBeforeThat) +
                               firstFeedback * previousOutput) -
                              secondFeedback * outputBeforeThat;
        inputBeforeThat = previousInput;
        previousInput = smoothed;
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
