/*
 * TavrelFilter: a five-sample median, exponentially smoothed, and a two-pole
 * high-pass oscillator of that line, over a series of single-precision values.
 *
 * Contract shared by both functions:
 *   - result[4] .. result[sampleCount - 1] are written; result[0..3] and every
 *     index at or beyond sampleCount are never touched in either series.
 *   - input is only read, result only written. When sampleCount <= 4 nothing
 *     runs and either pointer may be NULL.
 *   - Every call starts from zero history: every earlier value is taken as 0.
 *     With m the median of input[0..4], a1 the coefficient of the smoothing
 *     period (about 0.49 for 10) and a2 that of the high-pass period (about
 *     0.089 for 48), in double and rounded to single at the end:
 *       TavrelFilter:     result[4] = a1 * m; the values then rise towards
 *                         the data.
 *       TavrelOscillator: result[4] = k * (a1 * m), k = (1 - a2/2)^2 (about
 *                         0.91); on a steady series it climbs for two more
 *                         steps, swings below zero and settles back to zero.
 *     For 100 at every index and periods 10 and 48, result[4..6] is
 *     49.047455, 74.03838, 86.7719 (the filter; 99.545715 at index 11) and
 *     44.802162, 59.69881, 60.41087 (the oscillator; below zero from index
 *     16, lowest, about -13.4, at index 26).
 *   - No state, no heap, no I/O: calls may run at once on any threads, as long
 *     as their result series are distinct.
 *   - One array passed as both series (or overlapping arrays) is defined, not
 *     an in-place smoothing of the prices: the window ending at i is read
 *     before result[i] is written, so later windows see earlier results.
 *   - With sampleCount of 5 or more, a NULL pointer is the caller's fault:
 *     the behaviour is undefined, as for any C function taking arrays.
 *   - A period of 0 writes NaN; negative periods are used as they stand. The
 *     sign and payload of a NaN result are not fixed.
 *   - The bits do not depend on the caller's floating-point modes: for the
 *     call, each function sets round-to-nearest with flush-to-zero and
 *     denormals-are-zero off (MXCSR on x86, FPCR on 64-bit ARM) and puts the
 *     caller's modes back on return. Exception masks are left as the caller
 *     has them, and flags the call raises stay raised.
 *
 * Windows that hold a NaN have a NaN median. Windows of numbers some of which
 * lie at or beyond +-3.4e38 (infinities included) are handled like any other:
 * the largest and smallest remaining values are struck twice (on ties the
 * lowest index) and the one left is the median, so an infinite spike is
 * rejected just like a large one.
 *
 * On 32-bit Windows both functions are __cdecl (the caller pops the
 * arguments); elsewhere they use the platform's default convention.
 */
#ifndef TAVRELFILTER_H
#define TAVRELFILTER_H

#include <stdint.h>

/* The first index written: each value needs the five samples ending there. */
#define TAVREL_FIRST_WRITTEN 4

/* The periods the tool and the bindings take. The functions run any period,
 * but below the smallest the smoothing (or high-pass) coefficient leaves
 * (0, 1] and nothing is smoothed; the largest is the most an int32_t holds. */
#define TAVREL_SMALLEST_PERIOD 4
#define TAVREL_SMALLEST_HIGH_PASS_PERIOD 3
#define TAVREL_LARGEST_PERIOD 2147483647

/* The rows after which the start-up swing from zero history is gone, for
 * charts to shade and tables to mask: the first written index and three of
 * the longer period (on a constant series both lines are within 0.1% of the
 * price, or of zero for the oscillator, well before). Periods below 1 count
 * as 1. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define TAVREL_INLINE inline
#elif defined(_MSC_VER)
#define TAVREL_INLINE __inline
#elif defined(__GNUC__)
#define TAVREL_INLINE __inline__
#else
#define TAVREL_INLINE
#endif
static TAVREL_INLINE int64_t TavrelSettlingSpan(int32_t smoothingPeriod, int32_t highPassPeriod) {
    int64_t longer = smoothingPeriod > highPassPeriod ? smoothingPeriod : highPassPeriod;
    return TAVREL_FIRST_WRITTEN + 3 * (longer > 1 ? longer : 1);
}

#if defined(_WIN32)
#define TAVREL_CALL __cdecl
#if defined(TAVREL_BUILDING_LIBRARY)
#define TAVREL_API
#else
#define TAVREL_API __declspec(dllimport)
#endif
#else
#define TAVREL_CALL
#if defined(TAVREL_BUILDING_LIBRARY)
#define TAVREL_API __attribute__((visibility("default")))
#else
#define TAVREL_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Ordinal 1: the smoothed five-sample median of input. */
TAVREL_API void TAVREL_CALL TavrelFilter(const float *input, int32_t smoothingPeriod, int32_t sampleCount,
                                         float *result);

/* Ordinal 2: the two-pole high-pass of the smoothed median line. */
TAVREL_API void TAVREL_CALL TavrelOscillator(const float *input, int32_t smoothingPeriod, int32_t highPassPeriod,
                                             int32_t sampleCount, float *result);

/* Pointer types for hosts that bind with LoadLibrary/GetProcAddress or dlsym. */
typedef void(TAVREL_CALL *TavrelFilterFunction)(const float *, int32_t, int32_t, float *);
typedef void(TAVREL_CALL *TavrelOscillatorFunction)(const float *, int32_t, int32_t, int32_t, float *);

#ifdef __cplusplus
}
#endif

#endif /* TAVRELFILTER_H */
