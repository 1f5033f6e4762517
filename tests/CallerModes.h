// Floating-point modes a host may run in when it calls the library, set the
// way a host sets them (the raw control register: MXCSR on x86, FPCR on
// aarch64), for the native suite and the Windows host alike. A call must give
// the default state's bits in each, and leave the host's register as it was.
#ifndef TAVREL_TEST_CALLER_MODES_H
#define TAVREL_TEST_CALLER_MODES_H

#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace caller_modes {

struct Mode {
    const char *name;
    uint64_t bits;  // set on top of the default state's control register
};

#if defined(__x86_64__) || defined(__i386__)
inline constexpr bool kHasModes = true;
inline uint64_t ReadControl() { return _mm_getcsr(); }
inline void WriteControl(uint64_t control) { _mm_setcsr(static_cast<unsigned>(control)); }
// MXCSR's status flags (bits 0-5): raised by the arithmetic, not modes.
inline constexpr uint64_t kStatusFlags = 0x3F, kDivideByZeroFlag = 0x04, kOverflowFlag = 0x08;
inline constexpr uint64_t kFlushAndDenormalsAsZero = 0x8000 | 0x0040;
inline std::vector<Mode> Modes() {
    return {{"rounding down", 0x2000},
            {"rounding up", 0x4000},
            {"rounding toward zero", 0x6000},
            {"FTZ", 0x8000},
            {"DAZ", 0x0040},
            {"FTZ|DAZ", kFlushAndDenormalsAsZero},
            {"toward zero, FTZ|DAZ", 0x6000 | kFlushAndDenormalsAsZero}};
}
#elif defined(__aarch64__)
inline constexpr bool kHasModes = true;
inline uint64_t ReadControl() {
    uint64_t control;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(control) : : "memory");
    return control;
}
inline void WriteControl(uint64_t control) { __asm__ __volatile__("msr fpcr, %0" : : "r"(control) : "memory"); }
// FPCR holds no flags (they are in FPSR).
inline constexpr uint64_t kStatusFlags = 0;
inline constexpr uint64_t kFlushAndDenormalsAsZero = 0x01000000;  // FZ
inline std::vector<Mode> Modes() {
    return {{"RMode up", 0x00400000},
            {"RMode down", 0x00800000},
            {"RMode toward zero", 0x00C00000},
            {"FZ", kFlushAndDenormalsAsZero},
            {"FZ and FZ16", kFlushAndDenormalsAsZero | 0x00080000},
            {"toward zero, FZ", 0x00C00000 | kFlushAndDenormalsAsZero}};
}
#else
inline constexpr bool kHasModes = false;
inline uint64_t ReadControl() { return 0; }
inline void WriteControl(uint64_t) {}
inline constexpr uint64_t kStatusFlags = 0;
inline constexpr uint64_t kFlushAndDenormalsAsZero = 0;
inline std::vector<Mode> Modes() { return {}; }
#endif

// The register as a host leaves it between calls: its modes, not the flags
// the arithmetic raised.
inline uint64_t ReadModes() { return ReadControl() & ~kStatusFlags; }

// A series on which flushing shows in the oscillator: 3000 samples of 100,
// periods 10 and 48. The oscillator decays towards zero through the
// subnormals, and from index 1046 on it differs when they are flushed.
inline constexpr int32_t kFlatLength = 3000, kFlatPeriod = 10, kFlatHighPassPeriod = 48;
inline constexpr float kFlatValue = 100.0f;
// golden::WrittenDigest of the oscillator's result in the default state.
inline constexpr uint64_t kFlatOscillatorDigest = 0x80201b7a9d0feae0;

}  // namespace caller_modes

#endif  // TAVREL_TEST_CALLER_MODES_H
