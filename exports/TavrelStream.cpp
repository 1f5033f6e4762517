// The two entry points of TavrelStream. The caller's struct is the storage
// of a tavrel::SeriesStream, trivially copyable, so that the caller's copies
// of the struct are copies of the stream. Pushes work on it in place: the
// state's doubles are then loaded and stored one by one, as the previous
// push left them, with no wider copy to wait for.
#include "TavrelStream.h"

#include <new>

#include "../filters/SeriesStream.h"

static_assert(sizeof(tavrel::SeriesStream) <= sizeof(TavrelStream), "the state fits the caller's struct");
static_assert(alignof(tavrel::SeriesStream) <= alignof(TavrelStream), "and is aligned as it needs");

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
    *stream = TavrelStream{};  // the bytes past the state are zero too, so equal streams are equal bytes
    new (stream) tavrel::SeriesStream(tavrel::SeriesStream::Start(smoothingPeriod, highPassPeriod));
}

TAVREL_STREAM_API TAVREL_REALIGN_STACK int32_t TAVREL_STREAM_CALL TavrelStreamPush(TavrelStream *stream, float price,
                                                                                  float *filter, float *oscillator) {
    tavrel::SeriesStream &running = *std::launder(reinterpret_cast<tavrel::SeriesStream *>(stream));
    return running.Push(price, *filter, *oscillator) ? 1 : 0;
}

}  // extern "C"
