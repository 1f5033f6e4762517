// The two entry points of TavrelStream. The caller's struct holds the bytes
// of a tavrel::SeriesStream; each call steps a local copy, which the compiler
// keeps in registers, and stores it back.
#include "TavrelStream.h"

#include <cstring>

#include "../filters/SeriesStream.h"

static_assert(sizeof(tavrel::SeriesStream) <= sizeof(TavrelStream), "the state fits the caller's struct");

// Hosts written in other languages may enter with the stack aligned to 4
// bytes only; 32-bit entry points realign it before any SSE code runs.
#if defined(__i386__)
#define TAVREL_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define TAVREL_REALIGN_STACK
#endif

extern "C" {

TAVREL_STREAM_API TAVREL_REALIGN_STACK void TAVREL_STREAM_CALL TavrelStreamInit(TavrelStream *stream,
                                                                               int32_t smoothingPeriod,
                                                                               int32_t highPassPeriod) {
    const tavrel::SeriesStream fresh = tavrel::SeriesStream::Start(smoothingPeriod, highPassPeriod);
    std::memset(stream, 0, sizeof *stream);
    std::memcpy(stream, &fresh, sizeof fresh);
}

TAVREL_STREAM_API TAVREL_REALIGN_STACK int32_t TAVREL_STREAM_CALL TavrelStreamPush(TavrelStream *stream, float price,
                                                                                  float *filter, float *oscillator) {
    // Every byte is overwritten at once; the placeholder coefficients cost nothing.
    tavrel::SeriesStream running{tavrel::ExponentialSmoother(0.0), tavrel::TwoPoleHighPass(0.0)};
    std::memcpy(static_cast<void *>(&running), stream, sizeof running);
    const bool written = running.Push(price, *filter, *oscillator);
    std::memcpy(stream, &running, sizeof running);
    return written ? 1 : 0;
}

}  // extern "C"
