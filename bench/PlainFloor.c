/*
 * Finds five-value medians and steps two recursions over medians the caller hands in; each loop
 * starts at index 4, the first with five inputs up to it, so entries 0 to 3 of an output stay as
 * the caller left them.
 */
#include "PlainFloor.h"

#include <math.h>

void plain_medians(const float *input, int n, float *medians) {
    int i, j, k;
    for (i = 4; i < n; ++i) {
        float w[5];
        for (j = 0; j < 5; ++j) w[j] = input[i - 4 + j];
        for (j = 1; j < 5; ++j)
            for (k = j; k > 0 && w[k] < w[k - 1]; --k) {
                const float t = w[k];
                w[k] = w[k - 1];
                w[k - 1] = t;
            }
        medians[i] = w[2];
    }
}

double plain_coefficient(int period, double factor) {
    const double t = ((3.1415926535 / 180.0) * factor * 360.0) / (double)period;
    /* For period 10 and factor 1, t is about 0.628, giving (0.588 + 0.809 - 1) / 0.809, about
       0.490. */
    return ((sin(t) + cos(t)) - 1.0) / cos(t);
}

void plain_smoothing(const float *medians, int n, double a1, float *result) {
    const double r = 1.0 - a1;
    double s = 0.0;
    int i;
    for (i = 4; i < n; ++i) {
        s = (double)medians[i] * a1 + r * s;
        result[i] = (float)s;
    }
}

void plain_oscillator(const float *medians, int n, double a1, double a2, float *result) {
    const double r = 1.0 - a1;
    const double k = (1.0 - a2 / 2.0) * (1.0 - a2 / 2.0);
    const double f1 = 2.0 * (1.0 - a2), f2 = (1.0 - a2) * (1.0 - a2);
    double s = 0.0, s1 = 0.0, s2 = 0.0, o = 0.0, o1 = 0.0, o2 = 0.0;
    int i;
    for (i = 4; i < n; ++i) {
        /* History shifts before s and o are overwritten; the first pass sees zeros throughout. */
        s2 = s1;
        s1 = s;
        s = (double)medians[i] * a1 + r * s1;
        o2 = o1;
        o1 = o;
        o = (k * ((s - 2.0 * s1) + s2) + f1 * o1) - f2 * o2;
        result[i] = (float)o;
    }
}
