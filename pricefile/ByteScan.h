// Finding bytes sixteen at a time, for the CSV reader's hot loops: SSE2
// where the compiler offers it (x86, and WebAssembly's SIMD128 through
// emscripten's SSE2 headers), else a byte at a time. Both paths are compiled
// where SSE2 is, so that tests run each.
#ifndef TAVREL_PRICEFILE_BYTE_SCAN_H
#define TAVREL_PRICEFILE_BYTE_SCAN_H

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pricefile {

namespace scalar {

// The first '\n', '\r' or '"' in [at, stop), or stop.
inline const char *FindLineEndOrQuote(const char *at, const char *stop) {
    for (; at < stop; ++at)
        if (*at == '\n' || *at == '\r' || *at == '"') return at;
    return stop;
}

// Calls found(position) for every `byte` in [at, stop), in order.
template <class Found>
[[gnu::always_inline]] inline void ForEachByte(const char *at, const char *stop, char byte, Found &&found) {
    for (; at < stop; ++at)
        if (*at == byte) found(at);
}

}  // namespace scalar

#if defined(__SSE2__)
namespace sse2 {

inline const char *FindLineEndOrQuote(const char *at, const char *stop) {
    const __m128i lineFeed = _mm_set1_epi8('\n'), carriageReturn = _mm_set1_epi8('\r'), quote = _mm_set1_epi8('"');
    for (; stop - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn)),
                         _mm_cmpeq_epi8(bytes, quote));
        if (const int mask = _mm_movemask_epi8(hits)) return at + __builtin_ctz(static_cast<unsigned>(mask));
    }
    return scalar::FindLineEndOrQuote(at, stop);
}

template <class Found>
[[gnu::always_inline]] inline void ForEachByte(const char *at, const char *stop, char byte, Found &&found) {
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; stop - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
        for (; mask != 0; mask &= mask - 1) found(at + __builtin_ctz(mask));
    }
    scalar::ForEachByte(at, stop, byte, found);
}

}  // namespace sse2
#endif

// Each path as a type, for code that takes its scanner as a template
// argument: the fastest by default, either one in tests.
struct ScalarScanner {
    static const char *FindLineEndOrQuote(const char *at, const char *stop) {
        return scalar::FindLineEndOrQuote(at, stop);
    }
    template <class Found>
    [[gnu::always_inline]] static void ForEachByte(const char *at, const char *stop, char byte, Found &&found) {
        scalar::ForEachByte(at, stop, byte, found);
    }
};

#if defined(__SSE2__)
struct Sse2Scanner {
    static const char *FindLineEndOrQuote(const char *at, const char *stop) {
        return sse2::FindLineEndOrQuote(at, stop);
    }
    template <class Found>
    [[gnu::always_inline]] static void ForEachByte(const char *at, const char *stop, char byte, Found &&found) {
        sse2::ForEachByte(at, stop, byte, found);
    }
};
using FastestScanner = Sse2Scanner;
#else
using FastestScanner = ScalarScanner;
#endif

}  // namespace pricefile

#endif
