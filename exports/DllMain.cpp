// Load-time set-up of each DLL (TavrelFilter.dll, TavrelStream.dll): on 32-bit x86 the loading thread's
// x87 unit is switched to 53-bit precision, leaving its rounding mode and
// exception masks alone. Nothing else happens at load or unload. (The
// library's own arithmetic runs in SSE2 and does not depend on this.)
#include <windows.h>

namespace {

#if defined(__i386__)
void SelectX87DoublePrecision() {
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    const unsigned short precisionBits = 0x0300;  // PC field, bits 8-9
    const unsigned short doublePrecision = 0x0200;
    control = static_cast<unsigned short>((control & ~precisionBits) | doublePrecision);
    __asm__ volatile("fldcw %0" : : "m"(control));
}
#endif

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
#if defined(__i386__)
    if (reason == DLL_PROCESS_ATTACH) SelectX87DoublePrecision();
#else
    (void)reason;
#endif
    return TRUE;
}
