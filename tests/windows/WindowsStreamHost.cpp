// TavrelStream.dll as a charting program binds it, beside TavrelFilter.dll:
// LoadLibrary, GetProcAddress by name and by ordinal, then the stream's
// property against the batch DLL on random and golden series, also in each
// rounding and flushing mode a host may set in MXCSR.
//   WindowsStreamHost CASES_FILE
#include <windows.h>

#include <cstdio>
#include <string>

#include "StreamCallerModes.h"

namespace {

// Also serves as a gate in main: any failure up to the binding of the functions ends the run
// before one of them is called.
int failures = 0;

void Check(bool ok, const std::string &what) {
    if (!ok) {
        ++failures;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// Function appears only as the return type, so each use has to name it. A missing export gives a
// null pointer, which the caller must test before calling.
template <class Function>
Function Bound(HMODULE module, const char *name) {
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::printf("usage: WindowsStreamHost CASES_FILE\n");
        return 2;
    }
    const HMODULE batch = LoadLibraryA("TavrelFilter.dll");
    const HMODULE stream = LoadLibraryA("TavrelStream.dll");
    Check(batch != nullptr && stream != nullptr, "LoadLibrary of both DLLs");
    if (!batch || !stream) return 1;
    // The initialisers are matched by position, so their order must follow the members of
    // Functions.
    const stream_property::Functions f{Bound<TavrelFilterFunction>(batch, "TavrelFilter"),
                                       Bound<TavrelOscillatorFunction>(batch, "TavrelOscillator"),
                                       Bound<TavrelStreamInitFunction>(stream, "TavrelStreamInit"),
                                       Bound<TavrelStreamPushFunction>(stream, "TavrelStreamPush")};
    Check(f.filter && f.oscillator && f.init && f.push, "GetProcAddress by name");
    if (failures) return 1;
    Check(reinterpret_cast<void *>(GetProcAddress(stream, MAKEINTRESOURCEA(1))) == reinterpret_cast<void *>(f.init),
          "ordinal 1 is TavrelStreamInit");
    Check(reinterpret_cast<void *>(GetProcAddress(stream, MAKEINTRESOURCEA(2))) == reinterpret_cast<void *>(f.push),
          "ordinal 2 is TavrelStreamPush");
    Check(GetProcAddress(stream, MAKEINTRESOURCEA(3)) == nullptr, "no ordinal 3");
    // Measures the struct as this host compiles it from the header; a changed or differently
    // padded member would show here.
    Check(sizeof(TavrelStream) == 128, "the struct is 128 bytes");

    golden::File goldenFile;
    try {
        goldenFile = golden::ReadFile(argv[1]);
    } catch (const std::exception &error) {
        Check(false, error.what());
        return 1;
    }
    const std::vector<stream_property::Case> cases = stream_property::Cases(goldenFile, 600, 2027u);
    // Each series gets its own number, 1, 2, 3 and so on, and the fixed start makes a failing run
    // repeatable.
    uint32_t seed = 1u;
    int compared = 0;
    for (const stream_property::Case &c : cases) {
        // An empty string means that the series passed; otherwise the text is the failure message
        // itself.
        const std::string failure = stream_property::Check(f, c, seed++);
        Check(failure.empty(), failure);
        // Stops at the first failing series, so compared counts only those that passed before it.
        if (!failure.empty()) break;
        ++compared;
    }
    std::printf("%d series pushed one price at a time, every value the batch DLL's\n", compared);
    // Runs even if a series above failed, so that trouble with the host modes is reported in the
    // same run.
    const std::string modeFailures = stream_caller_modes::Failures(f, stream_property::Cases(goldenFile, 150, 2028u));
    Check(modeFailures.empty(), modeFailures);
    if (modeFailures.empty())
        std::printf("%zu host modes: every value the batch DLL's, the host's modes and flags kept\n",
                    stream_caller_modes::Modes().size());
    return failures > 0 ? 1 : 0;
}
