// The stream in each rounding and flushing mode a host may set, for the
// native suite and the Windows host alike: every push the batch's bits (the
// batch keeps its own modes, and the flat series pins the default state's
// bits whatever the batch does), the host's modes as it set them after each
// call, and its status flags, those raised before a call and those the call
// raised, still up.
#ifndef TAVREL_STREAM_CALLER_MODES_H
#define TAVREL_STREAM_CALLER_MODES_H

#include <cfenv>
#include <string>
#include <vector>

#include "CallerModes.h"
#include "StreamProperty.h"

namespace stream_caller_modes {

using namespace caller_modes;

// The status flags as the host sees them: MXCSR on x86 (where MinGW's fenv
// also reads the x87 unit), the floating-point environment elsewhere.
#if defined(__x86_64__) || defined(__i386__)
inline constexpr unsigned kInexact = 0x20, kOverflow = 0x08, kDivideByZero = 0x04;
inline void ClearFlags() { WriteControl(ReadControl() & ~kStatusFlags); }
inline void RaiseFlags(unsigned flags) { WriteControl(ReadControl() | flags); }
inline unsigned RaisedFlags() { return static_cast<unsigned>(ReadControl() & kStatusFlags); }
#else
inline constexpr unsigned kInexact = FE_INEXACT, kOverflow = FE_OVERFLOW, kDivideByZero = FE_DIVBYZERO;
inline void ClearFlags() { std::feclearexcept(FE_ALL_EXCEPT); }
inline void RaiseFlags(unsigned flags) { std::feraiseexcept(static_cast<int>(flags)); }
inline unsigned RaisedFlags() { return static_cast<unsigned>(std::fetestexcept(FE_ALL_EXCEPT)); }
#endif

// The flat series' oscillator, pushed, with the batch's untouched first four.
inline std::vector<float> FlatOscillator(const stream_property::Functions &f) {
    std::vector<float> result(kFlatLength, golden::kUntouched);
    TavrelStream stream;
    f.init(&stream, kFlatPeriod, kFlatHighPassPeriod);
    float filter = 0.0f;
    for (size_t i = 0; i < result.size(); ++i) f.push(&stream, kFlatValue, &filter, &result[i]);
    return result;
}

// Every failure, one a line; empty when all hold.
inline std::string Failures(const stream_property::Functions &f, const std::vector<stream_property::Case> &cases) {
    std::string failures;
    const auto fail = [&](const std::string &what) { failures += what + "\n"; };
    const uint64_t original = ReadControl();
    for (const Mode &mode : Modes()) {
        const std::string name = mode.name;
        const uint64_t set = (original & ~kStatusFlags) | mode.bits;
        WriteControl(set);
        uint32_t seed = 1u;
        for (const stream_property::Case &c : cases) {
            const std::string failure = stream_property::Check(f, c, seed++);
            if (!failure.empty()) {
                fail(name + ": " + failure);
                break;
            }
        }
        const uint64_t afterCases = ReadModes();
        const uint64_t flatDigest = golden::WrittenDigest(FlatOscillator(f));
        const uint64_t afterFlat = ReadModes();

        ClearFlags();
        RaiseFlags(kOverflow);
        TavrelStream stream;
        f.init(&stream, 0, 48);  // 360 / 0
        const unsigned initFlags = RaisedFlags();
        ClearFlags();
        RaiseFlags(kOverflow);
        f.init(&stream, 10, 48);
        ClearFlags();
        RaiseFlags(kOverflow);
        float filter = 0.0f, oscillator = 0.0f;
        for (float price : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) f.push(&stream, price, &filter, &oscillator);
        const unsigned pushFlags = RaisedFlags();
        const uint64_t afterFlags = ReadModes();
        ClearFlags();
        WriteControl(original);

        if (afterCases != (set & ~kStatusFlags)) fail(name + ": the host's modes changed by the pushes");
        if (afterFlat != (set & ~kStatusFlags) || afterFlags != (set & ~kStatusFlags))
            fail(name + ": the host's modes changed by a call");
        if (flatDigest != kFlatOscillatorDigest) fail(name + ": the flat series differs from the default state's");
        if (!(initFlags & kOverflow)) fail(name + ": the host's flag was cleared by TavrelStreamInit");
        if (!(initFlags & kDivideByZero)) fail(name + ": TavrelStreamInit's division by zero is not flagged");
        if (!(pushFlags & kOverflow)) fail(name + ": the host's flag was cleared by TavrelStreamPush");
        if (!(pushFlags & kInexact)) fail(name + ": the pushes' inexact results are not flagged");
    }
    return failures;
}

}  // namespace stream_caller_modes

#endif
