/* The floor of a batch: the library called straight from C once per series. */
#include <stdint.h>

typedef void (*FilterFunction)(const float *, int32_t, int32_t, float *);
typedef void (*OscillatorFunction)(const float *, int32_t, int32_t, int32_t, float *);

/* Series lie back to back: with length 1000, series 2 reads and writes from index 2000. */
void filter_each(FilterFunction filter, const float *input, int64_t count, int32_t length, int32_t period,
                 float *result) {
    for (int64_t series = 0; series < count; ++series) {
        /* The 64-bit series widens the product, so offsets past 2^31 don't overflow. */
        filter(input + series * length, period, length, result + series * length);
    }
}

void oscillator_each(OscillatorFunction oscillator, const float *input, int64_t count, int32_t length, int32_t period,
                     int32_t highPassPeriod, float *result) {
    for (int64_t series = 0; series < count; ++series) {
        /* Both periods precede length; all three are int32_t, so a swapped pair would still
           compile. */
        oscillator(input + series * length, period, highPassPeriod, length, result + series * length);
    }
}
