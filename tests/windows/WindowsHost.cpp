// A small Windows host that uses TavrelFilter.dll the way a charting program
// does: LoadLibrary, GetProcAddress, calls through plain function pointers.
//   WindowsHost exports | version | time
//   WindowsHost results | stack | x87 | modes CASES_FILE
// Each subcommand prints what it checked and exits non-zero on a failure;
// results, stack, x87 and modes run the golden cases of CASES_FILE
// (tests/golden/cases.txt); time prints the speed of the DLL beside the
// floor of its recursions and beside the plain C floor (bench/PlainFloor.c).
#include <windows.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CallerModes.h"
#include "Floor.h"
#include "GoldenCases.h"
#include "GoldenFile.h"
#include "PlainFloor.h"
#include "TavrelFilter.h"

namespace {

// Raised only in Check and read by main, where a count above zero turns the exit code into 1
// whatever the subcommand returned. It is a plain int although RunAt24BitPrecision checks cases on
// a second thread; that works because X87 waits for the thread to end before it touches the count
// again.
int failures = 0;

// Records a failure and returns, so one run reports every broken expectation. A caller that cannot
// go on after a failed check has to test the condition again and leave by itself.
void Check(bool ok, const std::string &what) {
    if (!ok) {
        ++failures;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// The DLL as Load found it. A null module means that loading failed and both pointers are null
// too; nothing unloads the module, so the pointers stay valid until the process ends.
struct Library {
    HMODULE module = nullptr;
    TavrelFilterFunction filter = nullptr;
    TavrelOscillatorFunction oscillator = nullptr;
};

Library Load() {
    Library library;
    library.module = LoadLibraryA("TavrelFilter.dll");
    Check(library.module != nullptr, "LoadLibrary(\"TavrelFilter.dll\")");
    if (!library.module) return library;
    // The step through void * turns the generic FARPROC into the real signature without a direct
    // cast between unlike function types, which compilers warn about.
    library.filter = reinterpret_cast<TavrelFilterFunction>(
        reinterpret_cast<void *>(GetProcAddress(library.module, "TavrelFilter")));
    library.oscillator = reinterpret_cast<TavrelOscillatorFunction>(
        reinterpret_cast<void *>(GetProcAddress(library.module, "TavrelOscillator")));
    Check(library.filter && library.oscillator, "GetProcAddress by name");
    return library;
}

// How a call is made: directly through the pointer, or (32-bit) from a stack
// pointer misaligned on purpose, checking that the callee leaves it as found.
#if defined(__i386__)
struct StackCall {
    uint32_t function;
    uint32_t arguments[5];
    uint32_t misalignment;
    uint32_t stackBefore;
    uint32_t stackAfter;
};

// Aligns esp to 16 and pushes five argument words (cdecl ignores the spare
// one), arranged so that esp at the call sits misalignment bytes below a
// 16-byte boundary; records esp around the call.
void CallFromStack(StackCall *call) {
    // After the alignment, 12 bytes of padding and five pushes of 4 make 32, a multiple of 16, so
    // only the misalignment shifts the final esp: with 4, esp goes down 36 bytes and ends 4 below
    // a boundary. Arguments are pushed last to first, as cdecl expects. The old esp waits in edi
    // and the struct's address in esi, both of which a cdecl callee must preserve; restoring esp
    // from edi also drops the arguments, even if the callee moved the stack.
    __asm__ volatile(
        "movl %%esp, %%edi\n\t"
        "andl $-16, %%esp\n\t"
        "subl 24(%%esi), %%esp\n\t"
        "subl $12, %%esp\n\t"
        "pushl 20(%%esi)\n\t"
        "pushl 16(%%esi)\n\t"
        "pushl 12(%%esi)\n\t"
        "pushl 8(%%esi)\n\t"
        "pushl 4(%%esi)\n\t"
        "movl %%esp, 28(%%esi)\n\t"
        "call *(%%esi)\n\t"
        "movl %%esp, 32(%%esi)\n\t"
        "movl %%edi, %%esp\n\t"
        :
        : "S"(call)
        : "eax", "ecx", "edx", "edi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
}

uint32_t Word(const void *pointer) { return reinterpret_cast<uint32_t>(pointer); }
uint32_t Word(int32_t value) { return static_cast<uint32_t>(value); }
#endif

// Runs one golden case into result, which must have room for as many entries as the input. A
// misalignment of 0 or more goes through CallFromStack on 32-bit builds; a negative one, or any
// value on other builds, makes an ordinary call through the pointer.
void Call(const Library &library, const golden::Case &c, float *result, int misalignment) {
    const auto n = static_cast<int32_t>(c.input.size());
#if defined(__i386__)
    if (misalignment >= 0) {
        StackCall call{};
        if (c.routine == golden::Routine::Filter) {
            call.function = Word(reinterpret_cast<void *>(library.filter));
            // The filter takes four arguments, so the fifth word is a filler that keeps the number
            // of pushes, and with it the alignment sum, the same for both routines.
            const uint32_t arguments[5] = {Word(c.input.data()), Word(c.period), Word(n), Word(result), 0};
            std::memcpy(call.arguments, arguments, sizeof arguments);
        } else {
            call.function = Word(reinterpret_cast<void *>(library.oscillator));
            const uint32_t arguments[5] = {Word(c.input.data()), Word(c.period), Word(c.highPassPeriod), Word(n),
                                           Word(result)};
            std::memcpy(call.arguments, arguments, sizeof arguments);
        }
        call.misalignment = static_cast<uint32_t>(misalignment);
        CallFromStack(&call);
        Check(call.stackBefore == call.stackAfter, c.name + ": stack pointer moved by the call");
        // Tests the harness rather than the DLL: with a misalignment of 12, stackBefore must leave
        // a remainder of 4 when divided by 16. Without this, a mistake in the assembly could let
        // the misaligned runs pass at an aligned stack.
        Check((call.stackBefore + static_cast<uint32_t>(misalignment)) % 16 == 0,
              c.name + ": call was not made at the intended misalignment");
        return;
    }
#else
    (void)misalignment;
#endif
    if (c.routine == golden::Routine::Filter)
        library.filter(c.input.data(), c.period, n, result);
    else
        library.oscillator(c.input.data(), c.period, c.highPassPeriod, n, result);
}

bool Untouched(const std::vector<float> &result, size_t begin, size_t end) {
    // Compares bit patterns, not float values, so a NaN matches itself and -0.0 does not pass for
    // 0.0. An empty range counts as untouched.
    for (size_t i = begin; i < end; ++i)
        if (std::memcmp(&result[i], &golden::kUntouched, sizeof(float)) != 0) return false;
    return true;
}

// Runs every golden case, compares the digest of the written entries with
// the file's and checks that the entries before and after them are as they
// were.
int CheckResults(const Library &library, const std::vector<golden::Case> &cases, int misalignment) {
    // Spare entries behind the n the routine is told about, so that a write of up to eight floats
    // past the end lands in memory the test owns and can be seen.
    const size_t guard = 8;
    int compared = 0;
    for (const golden::Case &c : cases) {
        const size_t n = c.input.size();
        std::vector<float> result(n + guard, golden::kUntouched);
        Call(library, c, result.data(), misalignment);
        // The lower range is capped at n, because a series shorter than the first written index
        // has only n leading entries; beyond them the guard begins, which the second range covers.
        Check(Untouched(result, 0, std::min<size_t>(TAVREL_FIRST_WRITTEN, n)) && Untouched(result, n, n + guard),
              c.name + ": wrote outside result[4 .. n-1]");
        // Cuts the guard off before the digest, which has to cover the n result entries alone.
        result.resize(n);
        Check(golden::WrittenDigest(result) == c.digest, c.name + ": result differs from the golden digest");
        ++compared;
    }
    // The number of cases run, including those that failed; failures are counted in Check only.
    return compared;
}

// The cases of the file named on the command line; none when it cannot be
// read, which counts as a failure.
std::vector<golden::Case> ReadCases(int argc, char **argv) {
    // The file name is the second argument, after the subcommand. The empty list returned here
    // makes the subcommands give up with status 1, so main does not print its usage text on top of
    // the failure.
    if (argc < 3) {
        Check(false, "no golden case file given");
        return {};
    }
    try {
        return golden::ReadFile(argv[2]).cases;
    } catch (const std::exception &error) {
        Check(false, error.what());
        return {};
    }
}

int Exports() {
    const Library library = Load();
    if (!library.module) return 1;
    // MAKEINTRESOURCEA packs the number into the pointer argument itself, which is how
    // GetProcAddress tells an ordinal from a name. Hosts may bind either way, so both must lead to
    // the same address.
    const FARPROC byOrdinal1 = GetProcAddress(library.module, MAKEINTRESOURCEA(1));
    const FARPROC byOrdinal2 = GetProcAddress(library.module, MAKEINTRESOURCEA(2));
    Check(reinterpret_cast<void *>(byOrdinal1) == reinterpret_cast<void *>(library.filter),
          "ordinal 1 is TavrelFilter");
    Check(reinterpret_cast<void *>(byOrdinal2) == reinterpret_cast<void *>(library.oscillator),
          "ordinal 2 is TavrelOscillator");
    Check(GetProcAddress(library.module, MAKEINTRESOURCEA(3)) == nullptr, "no ordinal 3");
    Check(GetProcAddress(library.module, "DllMain") == nullptr, "DllMain not exported");
    std::printf("TavrelFilter = ordinal 1 at %p, TavrelOscillator = ordinal 2 at %p\n",
                reinterpret_cast<void *>(library.filter), reinterpret_cast<void *>(library.oscillator));
    return 0;
}

int Results(const std::vector<golden::Case> &cases) {
    const Library library = Load();
    if (!library.module || cases.empty()) return 1;
#if defined(__i386__)
    // Misalignment 0 still takes the assembly path, which is what allows the stack pointer to be
    // compared around each call; the other builds pass -1 and call directly.
    const int compared = CheckResults(library, cases, 0);
    std::printf("%d golden cases compared, stack pointer kept on every call\n", compared);
#else
    const int compared = CheckResults(library, cases, -1);
    std::printf("%d golden cases compared\n", compared);
#endif
    return 0;
}

#if defined(__i386__)
int Stack(const std::vector<golden::Case> &cases) {
    const Library library = Load();
    if (!library.module || cases.empty()) return 1;
    // Pushes move esp in steps of 4, so these three offsets, together with the 0 that Results
    // uses, cover each word-aligned position relative to a 16-byte boundary.
    for (int misalignment : {4, 8, 12}) {
        const int compared = CheckResults(library, cases, misalignment);
        std::printf("stack misaligned by %2d bytes: %d golden cases compared\n", misalignment, compared);
    }
    return 0;
}

// The x87 control word belongs to the running thread, so this and WriteX87Control see and change
// the caller's thread only.
uint16_t ReadX87Control() {
    uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

void WriteX87Control(uint16_t control) { __asm__ volatile("fldcw %0" : : "m"(control)); }

// The values already sit at their place in the word, so a field is set by clearing its mask and
// or-ing the value in. kPrecision24 is zero, which means that clearing the field alone selects it.
const uint16_t kPrecisionField = 0x0300, kPrecision24 = 0x0000, kPrecision53 = 0x0200, kPrecision64 = 0x0300,
               kRoundingField = 0x0C00, kRoundTowardZero = 0x0C00;

// Borrowed pointers to locals of X87, valid in the new thread because X87 waits for it before
// returning.
struct ThreadWork {
    const Library *library;
    const std::vector<golden::Case> *cases;
};

DWORD WINAPI RunAt24BitPrecision(LPVOID parameter) {
    // Windows notifies loaded DLLs of a new thread before its start function runs, so this setting
    // comes after anything a DLL does on attach. The cases are then held to the same digests as
    // elsewhere, so the results may not depend on the thread's precision.
    WriteX87Control(static_cast<uint16_t>((ReadX87Control() & ~kPrecisionField) | kPrecision24));
    const auto *work = static_cast<const ThreadWork *>(parameter);
    const int compared = CheckResults(*work->library, *work->cases, -1);
    std::printf("thread at 24-bit x87 precision (control word %04x): %d golden cases compared\n", ReadX87Control(),
                compared);
    return 0;
}

int X87(const std::vector<golden::Case> &cases) {
    // Extended precision and a rounding mode other than the default before
    // loading: the DLL must select 53 bits and leave the rest as it was.
    const uint16_t before = static_cast<uint16_t>((ReadX87Control() & ~(kPrecisionField | kRoundingField)) |
                                                  kPrecision64 | kRoundTowardZero);
    // Must come before Load, since the effect of loading is what is measured. For example, a word
    // of 027f becomes 0f7f here, and loading has to turn it into 0e7f: precision changed, rounding
    // and masks kept.
    WriteX87Control(before);
    const Library library = Load();
    const uint16_t after = ReadX87Control();
    std::printf("x87 control word before LoadLibrary %04x, after %04x\n", before, after);
    Check((after & kPrecisionField) == kPrecision53, "loading selects 53-bit precision");
    Check((after & ~kPrecisionField) == (before & ~kPrecisionField),
          "loading keeps the rounding mode and exception masks");
    if (!library.module || cases.empty()) return 1;
    // Goes back to rounding to nearest, whose field value is zero, so that the rest of the program
    // does not run with truncation.
    WriteX87Control(static_cast<uint16_t>(after & ~kRoundingField));

    ThreadWork work{&library, &cases};
    HANDLE thread = CreateThread(nullptr, 0, RunAt24BitPrecision, &work, 0, nullptr);
    Check(thread != nullptr, "CreateThread");
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    return 0;
}
#endif

// In each rounding and flushing mode a host may set in MXCSR: the golden
// bits, the flat series that flushing changes, the host's modes as it set
// them after the calls, and its flags, those raised before a call and those
// the call raised, still up.
int CallerModes(const std::vector<golden::Case> &cases) {
    using namespace caller_modes;
    const Library library = Load();
    if (!library.module || cases.empty()) return 1;
    // Kept to be put back after each mode, so that the checks and the printing do not run under
    // the mode being tested.
    const uint64_t original = ReadControl();
    const std::vector<float> flat(kFlatLength, kFlatValue), seven{1, 2, 3, 4, 5, 6, 7};
    std::vector<float> flatResult(flat.size(), golden::kUntouched), sevenResult(seven.size());
    for (const Mode &mode : Modes()) {
        // Starts with all status flags down, so flags left by earlier work cannot blur the
        // comparisons with this value.
        const uint64_t set = (original & ~kStatusFlags) | mode.bits;
        WriteControl(set);
        const int compared = CheckResults(library, cases, -1);
        const uint64_t afterCases = ReadModes();
        library.oscillator(flat.data(), kFlatPeriod, kFlatHighPassPeriod, kFlatLength, flatResult.data());
        // Writing the whole register again drops flags raised by the previous calls and plants an
        // overflow flag. A division-by-zero flag found afterwards therefore comes from the next
        // call, and a missing overflow flag means that the call wiped the host's flags.
        WriteControl(set | kOverflowFlag);
        library.filter(seven.data(), 0, static_cast<int32_t>(seven.size()), sevenResult.data());  // 360 / 0
        // Has to be read before the original value is written back, which would replace the flags.
        const uint64_t afterFlags = ReadControl();
        WriteControl(original);
        const std::string name = mode.name;
        Check(afterCases == set, name + ": the host's MXCSR modes changed by the calls");
        Check(golden::WrittenDigest(flatResult) == kFlatOscillatorDigest, name + ": flat series differs");
        Check((afterFlags & ~kStatusFlags) == set, name + ": the host's MXCSR modes changed by a call");
        Check((afterFlags & kOverflowFlag) != 0, name + ": the host's overflow flag was cleared");
        Check((afterFlags & kDivideByZeroFlag) != 0, name + ": the call's division by zero is not flagged");
        std::printf("%-22s MXCSR %04x: %d golden cases and the flat series compared, %04x after\n", mode.name,
                    static_cast<unsigned>(set), compared, static_cast<unsigned>(afterFlags));
    }
    return 0;
}

int Version() {
    char path[MAX_PATH];
    const Library library = Load();
    if (!library.module) return 1;
    // Asks for the path of the module actually loaded, so that the version resource read is that
    // of the DLL under test and not of a namesake elsewhere.
    GetModuleFileNameA(library.module, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    Check(size > 0, "the DLL carries a version resource");
    if (size == 0) return 0;
    std::vector<char> data(size);
    GetFileVersionInfoA(path, 0, size, data.data());
    for (const char *key : {"FileVersion", "ProductVersion", "ProductName", "FileDescription"}) {
        char *value = nullptr;
        UINT length = 0;
        // The middle part names one language and code page table; the DLL's resource must use the
        // same one, or each lookup fails.
        const std::string query = std::string("\\StringFileInfo\\040904B0\\") + key;
        // On success value points into data rather than to a copy, so the buffer has to outlive
        // its use.
        const bool found = VerQueryValueA(data.data(), query.c_str(), reinterpret_cast<void **>(&value), &length);
        Check(found && length > 0, std::string("version resource has ") + key);
        if (found) std::printf("%s: %s\n", key, value);
        if (found && (std::strcmp(key, "FileVersion") == 0 || std::strcmp(key, "ProductVersion") == 0))
            Check(std::strcmp(value, TAVREL_EXPECTED_VERSION) == 0, std::string(key) + " is " TAVREL_EXPECTED_VERSION);
    }
    return 0;
}

// Only the difference between two readings means anything, as the counter's zero point is
// arbitrary.
double Seconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Holds seconds per run while the best times are being collected, and nanoseconds per sample once
// BestNanosecondsPerSample returns it.
struct Timing {
    double routine;
    double floor;
    double cFloor;
};

// Best time per sample of a routine, of its floor and of its plain C floor,
// in nanoseconds, over runs that alternate between the three so that all see
// the same machine.
template <class Routine, class Floor, class CFloor>
Timing BestNanosecondsPerSample(size_t samples, Routine routine, Floor floor, CFloor cFloor) {
    Timing best{1e30, 1e30, 1e30};
    for (int run = 0; run < 40; ++run) {
        double start = Seconds();
        routine();
        // Keeps the minimum, because interruptions can only lengthen a run; the huge starting
        // value gives way to the first measurement.
        best.routine = std::min(best.routine, Seconds() - start);
        start = Seconds();
        floor();
        best.floor = std::min(best.floor, Seconds() - start);
        start = Seconds();
        cFloor();
        best.cFloor = std::min(best.cFloor, Seconds() - start);
    }
    // A best run of 0.005 s over 1,000,000 samples gives a scale of 1000 and thus 5 ns per sample.
    // samples must not be zero.
    const double scale = 1e9 / static_cast<double>(samples);
    return {best.routine * scale, best.floor * scale, best.cFloor * scale};
}

int Time() {
    using namespace floor_yardstick;
    const Library library = Load();
    if (!library.module) return 1;
    const std::vector<float> walk = golden::Series("walk", 1000000, 99);  // the golden walk, longer
    // Medians and coefficients are prepared outside the timed part, so the floors measure the
    // recursion alone, while the DLL is given the raw walk and is timed on its whole call.
    const std::vector<float> medians = MediansOf(walk);
    std::vector<float> plainMedians(walk.size());
    std::vector<float> result(walk.size());
    const auto n = static_cast<int32_t>(walk.size());
    plain_medians(walk.data(), n, plainMedians.data());
    const double a1 = plain_coefficient(kPeriod, 1.0), a2 = plain_coefficient(kHighPassPeriod, 0.707);
    const Timing filter = BestNanosecondsPerSample(
        walk.size(), [&] { library.filter(walk.data(), kPeriod, n, result.data()); },
        [&] { RecursionOnly(medians, result, Smoother()); },
        [&] { plain_smoothing(plainMedians.data(), n, a1, result.data()); });
    const Timing oscillator = BestNanosecondsPerSample(
        walk.size(), [&] { library.oscillator(walk.data(), kPeriod, kHighPassPeriod, n, result.data()); },
        [&] { RecursionOnly(medians, result, Oscillator()); },
        [&] { plain_oscillator(plainMedians.data(), n, a1, a2, result.data()); });
    std::printf("%-12s %9s %10s %10s %10s %9s %9s\n", "routine", "samples", "ns/sample", "floor ns", "C floor ns",
                "/ floor", "/ C floor");
    // A ratio above 1 means that the DLL took longer than that floor. The figures are only
    // printed; no speed makes the run fail.
    for (const auto &[name, timing] : {std::pair{"Filter", filter}, std::pair{"Oscillator", oscillator}})
        std::printf("%-12s %9d %10.2f %10.2f %10.2f %9.3f %9.3f\n", name, n, timing.routine, timing.floor,
                    timing.cFloor, timing.routine / timing.floor, timing.routine / timing.cFloor);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    // 2 stands for no subcommand matched, since the subcommands return 0 or 1. On builds other
    // than 32-bit x86, stack and x87 are not compiled in and so end in the usage text.
    int status = 2;
    if (command == "exports") status = Exports();
    if (command == "results") status = Results(ReadCases(argc, argv));
    if (command == "version") status = Version();
    if (command == "modes") status = CallerModes(ReadCases(argc, argv));
    if (command == "time") status = Time();
#if defined(__i386__)
    if (command == "stack") status = Stack(ReadCases(argc, argv));
    if (command == "x87") status = X87(ReadCases(argc, argv));
#endif
    if (status == 2) std::printf("usage: WindowsHost exports|version|time or results|stack|x87|modes CASES_FILE\n");
    // A recorded failure wins over the status, which matters because most subcommands return 0
    // even when their checks failed.
    return failures > 0 ? 1 : status;
}
