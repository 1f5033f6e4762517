// The two entry points of TavrelStream. The caller's struct is the storage
// of a tavrel::SeriesStream, trivially copyable, so that the caller's copies
// of the struct are copies of the stream. Pushes work on it in place: the
// state's doubles are then loaded and stored one by one, as the previous
// push left them, with no wider copy to wait for.
//
// Both take the library's own floating-point modes for the call, as the
// batch entry points do. A push is a few nanoseconds of inline arithmetic, so
// the guard is split: in the caller's default state (the common case) the
// push runs inline after one read of the control register; otherwise the
// modes are set around a call the compiler may not look into, so that none of
// the arithmetic can be moved across the register writes.
#include "TavrelStream.h"

#include <new>

#include "../filters/SeriesStream.h"
#include "OwnFloatingPointModes.h"

static_assert(sizeof(tavrel::SeriesStream) <= sizeof(TavrelStream), "the state fits the caller's struct");
static_assert(alignof(tavrel::SeriesStream) <= alignof(TavrelStream), "and is aligned as it needs");

// Hosts written in other languages may enter with the stack aligned to 4
// bytes only; 32-bit entry points realign it before any SSE code runs.
#if defined(__i386__)
#define TAVREL_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define TAVREL_REALIGN_STACK
#endif

// Neither inlined nor, with gcc, analysed from the caller, so that its
// arithmetic stays between the guard's register writes. (clang's calls to a
// function that writes memory are not moved across the writes either.)
#if defined(__clang__)
#define TAVREL_OUT_OF_SIGHT __attribute__((noinline))
#else
#define TAVREL_OUT_OF_SIGHT __attribute__((noipa))
#endif

namespace {

tavrel::SeriesStream &Running(TavrelStream *stream) {
    return *std::launder(reinterpret_cast<tavrel::SeriesStream *>(stream));
}

TAVREL_OUT_OF_SIGHT void Start(TavrelStream *stream, int32_t smoothingPeriod, int32_t highPassPeriod) {
    *stream = TavrelStream{};  // the bytes past the state are zero too, so equal streams are equal bytes
    new (stream) tavrel::SeriesStream(tavrel::SeriesStream::Start(smoothingPeriod, highPassPeriod));
}

TAVREL_OUT_OF_SIGHT bool PushOutOfLine(TavrelStream *stream, float price, float *filter, float *oscillator) {
    return Running(stream).Push(price, *filter, *oscillator);
}

__attribute__((noinline)) bool PushInOwnModes(TavrelStream *stream, float price, float *filter, float *oscillator) {
    const tavrel::OwnFloatingPointModes modes;
    return PushOutOfLine(stream, price, filter, oscillator);
}

}  // namespace

extern "C" {

TAVREL_STREAM_API TAVREL_REALIGN_STACK void TAVREL_STREAM_CALL TavrelStreamInit(TavrelStream *stream,
                                                                                int32_t smoothingPeriod,
                                                                                int32_t highPassPeriod) {
    const tavrel::OwnFloatingPointModes modes;
    Start(stream, smoothingPeriod, highPassPeriod);
}

TAVREL_STREAM_API TAVREL_REALIGN_STACK int32_t TAVREL_STREAM_CALL TavrelStreamPush(TavrelStream *stream, float price,
                                                                                   float *filter, float *oscillator) {
    if (__builtin_expect(!tavrel::OwnFloatingPointModes::InEffect(), 0))
        return PushInOwnModes(stream, price, filter, oscillator) ? 1 : 0;
    return Running(stream).Push(price, *filter, *oscillator) ? 1 : 0;
}

}  // extern "C"
