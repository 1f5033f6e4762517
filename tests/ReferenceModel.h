// A slow, literal model of the two routines, written from their description
// and sharing no code with the library: marker-based strike-out, sine and
// cosine in quadruple precision, one plain loop per routine.
#ifndef TAVREL_REFERENCE_MODEL_H
#define TAVREL_REFERENCE_MODEL_H

#include <cstdint>

namespace model {

float Median(const float window[5]);
double Angle(int32_t period, double cycleFactor);
double Coefficient(int32_t period, double cycleFactor);
void Filter(const float *input, int32_t period, int32_t sampleCount, float *result);
void Oscillator(const float *input, int32_t period, int32_t highPassPeriod, int32_t sampleCount, float *result);

}  // namespace model

#endif
