/* A yardstick that shares nothing with the library: the two recursions in a
   plain C loop over medians found beforehand, compiled on its own. What the
   library's code and its compiler flags have in common cannot hide here. */
#ifndef TAVREL_BENCH_PLAIN_FLOOR_H
#define TAVREL_BENCH_PLAIN_FLOOR_H

#ifdef __cplusplus
extern "C" {
#endif

/* medians[i] = median of input[i - 4 .. i] for i = 4 .. n - 1, by sorting. */
void plain_medians(const float *input, int n, float *medians);

/* ((sin t + cos t) - 1) / cos t for t = ((pi / 180 as 3.1415926535 / 180) * factor * 360) / period. */
double plain_coefficient(int period, double factor);

void plain_smoothing(const float *medians, int n, double a1, float *result);
void plain_oscillator(const float *medians, int n, double a1, double a2, float *result);

#ifdef __cplusplus
}
#endif

#endif
