/*
 * TavrelFilter: a five-sample median, exponentially smoothed, and a two-pole
 * high-pass oscillator of that line, over a series of single-precision values.
 *
 * Contract shared by both functions:
 *   - result[4] .. result[sampleCount - 1] are written; result[0..3] and every
 *     index at or beyond sampleCount are never touched in either series.
 *   - input is only read, result only written. When sampleCount <= 4 nothing
 *     runs and either pointer may be NULL.
 *   - Every call starts from zero history, so the first values rise from 0
 *     towards the data (result[4] = a1 * median of input[0..4]).
 *   - No state, no heap, no I/O: calls may run at once on any threads, as long
 *     as their result series are distinct.
 *   - One array passed as both series (or overlapping arrays) is defined, not
 *     an in-place smoothing of the prices: the window ending at i is read
 *     before result[i] is written, so later windows see earlier results.
 *   - With sampleCount of 5 or more, a NULL pointer is the caller's fault:
 *     the behaviour is undefined, as for any C function taking arrays.
 *   - A period of 0 writes NaN; negative periods are used as they stand. The
 *     sign and payload of a NaN result are not fixed.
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

#if defined(_WIN32)
#  define TAVREL_CALL __cdecl
#  if defined(TAVREL_BUILDING_LIBRARY)
#    define TAVREL_API
#  else
#    define TAVREL_API __declspec(dllimport)
#  endif
#else
#  define TAVREL_CALL
#  if defined(TAVREL_BUILDING_LIBRARY)
#    define TAVREL_API __attribute__((visibility("default")))
#  else
#    define TAVREL_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Ordinal 1: the smoothed five-sample median of input. */
TAVREL_API void TAVREL_CALL TavrelFilter(const float *input, int32_t smoothingPeriod,
                                         int32_t sampleCount, float *result);

/* Ordinal 2: the two-pole high-pass of the smoothed median line. */
TAVREL_API void TAVREL_CALL TavrelOscillator(const float *input, int32_t smoothingPeriod,
                                             int32_t highPassPeriod, int32_t sampleCount,
                                             float *result);

/* Pointer types for hosts that bind with LoadLibrary/GetProcAddress or dlsym. */
typedef void (TAVREL_CALL *TavrelFilterFunction)(const float *, int32_t, int32_t, float *);
typedef void (TAVREL_CALL *TavrelOscillatorFunction)(const float *, int32_t, int32_t, int32_t,
                                                     float *);

#ifdef __cplusplus
}
#endif

#endif /* TAVRELFILTER_H */
