// The floating-point modes the library computes in, for the life of one
// call: round to nearest, subnormals neither flushed to zero on output nor
// read as zero on input. The caller's thread may run in other modes (a host
// built with -Ofast starts with FTZ and DAZ on; charting hosts and numeric
// libraries change the rounding), which would change the bits.
//
// Only those modes are set. Exception masks (x86) and trap enables (aarch64)
// stay as the caller has them, and status flags raised during the call are
// still raised after it, as they would be without this guard. The x87 unit is
// the business of DllMain.cpp; WebAssembly has no such modes.
//
// In the caller's default state the cost is one read of the control register
// and a compare; it is written only when a mode differs, and then written
// back on return. The arithmetic it guards is in filters/, out of the compiler's
// sight here (no link-time optimisation), so none of it moves across the
// register writes. Code that computes inline instead asks InEffect() first
// and takes the guard only around an out-of-line call (exports/TavrelStream.cpp).
#ifndef TAVREL_OWN_FLOATING_POINT_MODES_H
#define TAVREL_OWN_FLOATING_POINT_MODES_H

#if (defined(__SSE__) || defined(__x86_64__)) && !defined(__EMSCRIPTEN__)
#define TAVREL_MODES_IN_MXCSR 1
#include <emmintrin.h>
#endif
#include <stdint.h>

namespace tavrel {

class OwnFloatingPointModes {
public:
#if defined(TAVREL_MODES_IN_MXCSR)
    // MXCSR: DAZ (bit 6), rounding control (13-14), FTZ (15). The status
    // flags are bits 0-5 and the masks 7-12.
    OwnFloatingPointModes() : caller_(_mm_getcsr()) {
        if (caller_ & kOwnModes) _mm_setcsr(caller_ & ~kOwnModes);
    }
    ~OwnFloatingPointModes() {
        if (caller_ & kOwnModes) _mm_setcsr(caller_ | (_mm_getcsr() & kStatusFlags));
    }
    // Whether the thread already computes in the library's modes, asked of
    // the arithmetic rather than of MXCSR, whose read waits for the SSE
    // instructions before it (some 13 ns a push where a push takes 4): 1 +
    // 3/4 ulp rounds up and -1 - 3/4 ulp down only when rounding to nearest,
    // and the sum of two smallest subnormals is kept only with neither FTZ
    // nor DAZ. The sums are compared as integers, which no mode touches.
    static bool InEffect() {
        __m128 addends = _mm_setr_ps(1.0f, -1.0f, 0x1p-149f, 0.0f);
        __m128 thirdQuarters = _mm_setr_ps(0x1.8p-24f, -0x1.8p-24f, 0x1p-149f, 0.0f);
        __asm__("" : "+x"(addends), "+x"(thirdQuarters));  // computed at run time, in the thread's modes
        const __m128i sums = _mm_castps_si128(_mm_add_ps(addends, thirdQuarters));
        const __m128i nearest = _mm_setr_epi32(0x3F800001, static_cast<int>(0xBF800001u), 2, 0);
        return _mm_movemask_epi8(_mm_cmpeq_epi32(sums, nearest)) == 0xFFFF;
    }

private:
    static constexpr unsigned kOwnModes = 0x0040u | 0x6000u | 0x8000u;
    static constexpr unsigned kStatusFlags = 0x003Fu;
    const unsigned caller_;
#elif defined(__aarch64__)
    // FPCR: RMode (bits 22-23), FZ (24), and where FEAT_AFP is implemented
    // FIZ (0, which reads subnormal inputs as zero) and AH (1, which changes
    // minimum, maximum and flushing); those two read as zero elsewhere. The
    // status flags live in FPSR, which is left alone.
    OwnFloatingPointModes() : caller_(ReadControl()) {
        if (caller_ & kOwnModes) WriteControl(caller_ & ~kOwnModes);
    }
    ~OwnFloatingPointModes() {
        if (caller_ & kOwnModes) WriteControl(caller_);
    }
    static bool InEffect() { return (ReadControl() & kOwnModes) == 0; }

private:
    static uint64_t ReadControl() {
        uint64_t control;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(control) : : "memory");
        return control;
    }
    static void WriteControl(uint64_t control) { __asm__ __volatile__("msr fpcr, %0" : : "r"(control) : "memory"); }

    static constexpr uint64_t kOwnModes = 0x00C00000u | 0x01000000u | 0x3u;
    const uint64_t caller_;
#else
    OwnFloatingPointModes() {}
    static bool InEffect() { return true; }
#endif

public:
    OwnFloatingPointModes(const OwnFloatingPointModes &) = delete;
    OwnFloatingPointModes &operator=(const OwnFloatingPointModes &) = delete;
};

}  // namespace tavrel

#endif  // TAVREL_OWN_FLOATING_POINT_MODES_H
