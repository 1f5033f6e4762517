/*
 * TavrelStream: TavrelFilter and TavrelOscillator one price at a time, for a
 * series that grows by a bar or a tick at a time.
 *
 *   TavrelStream stream;
 *   TavrelStreamInit(&stream, 10, 48);
 *   for each new price:
 *       if (TavrelStreamPush(&stream, price, &filter, &oscillator)) ...
 *
 * Contract: after the prices x[0] .. x[i] have been pushed, the values the
 * last push wrote are, bit for bit, result[i] of TavrelFilter(x, period, n,
 * result) and of TavrelOscillator(x, period, highPassPeriod, n, result) for
 * any n > i, on every platform the library is built for. Pushes of x[0] ..
 * x[3] write nothing and return 0; from x[4] on each push writes both values
 * and returns 1. (The sign and payload of a NaN are not fixed, as in the
 * batch.) Periods are used as they stand, as by the batch functions.
 *
 * The struct is the whole state: the caller owns it, nothing is allocated,
 * and a copy (assignment, memcpy, its bytes saved and read back) continues
 * exactly as the original would. Its 128 bytes have the same layout on every
 * supported platform (all are little-endian). Its fields are private. Any
 * number of streams may be pushed at once on different threads.
 */
#ifndef TAVRELSTREAM_H
#define TAVRELSTREAM_H

#include <stdint.h>

#if defined(_WIN32)
#define TAVREL_STREAM_CALL __cdecl
#if defined(TAVREL_BUILDING_STREAM)
#define TAVREL_STREAM_API
#else
#define TAVREL_STREAM_API __declspec(dllimport)
#endif
#else
#define TAVREL_STREAM_CALL
#if defined(TAVREL_BUILDING_STREAM)
#define TAVREL_STREAM_API __attribute__((visibility("default")))
#else
#define TAVREL_STREAM_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TavrelStream {
    uint64_t opaque[16];
} TavrelStream;

/* Ordinal 1: a stream with no prices yet; any earlier state is dropped. */
TAVREL_STREAM_API void TAVREL_STREAM_CALL TavrelStreamInit(TavrelStream *stream, int32_t smoothingPeriod,
                                                           int32_t highPassPeriod);

/* Ordinal 2: appends price; from the fifth price on writes *filter and
 * *oscillator and returns 1, before that writes nothing and returns 0. */
TAVREL_STREAM_API int32_t TAVREL_STREAM_CALL TavrelStreamPush(TavrelStream *stream, float price, float *filter,
                                                              float *oscillator);

typedef void(TAVREL_STREAM_CALL *TavrelStreamInitFunction)(TavrelStream *, int32_t, int32_t);
typedef int32_t(TAVREL_STREAM_CALL *TavrelStreamPushFunction)(TavrelStream *, float, float *, float *);

#ifdef __cplusplus
}
#endif

#endif /* TAVRELSTREAM_H */
