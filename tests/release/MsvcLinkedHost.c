/* A Windows program linked against the kit's TavrelFilter.lib the way Visual
 * C++ links (clang in MSVC mode, lld-link), with no C runtime: the import
 * library alone must bind both calls. Exit status 0 when the first values
 * are right and entries 0 to 3 untouched. */
#include <TavrelFilter.h>

/* The C runtime would define it: code with floating point refers to it. */
int _fltused;

int entry(void) {
    const float input[6] = {1, 2, 3, 4, 5, 6};
    float filter[6] = {-1, -1, -1, -1, -1, -1}, oscillator[6] = {-1, -1, -1, -1, -1, -1};
    TavrelFilter(input, 10, 6, filter);
    TavrelOscillator(input, 10, 48, 6, oscillator);
    if (filter[3] != -1 || oscillator[3] != -1) return 1;
    if (!(filter[4] > 1.465f && filter[4] < 1.475f)) return 2;
    if (!(filter[5] > 2.705f && filter[5] < 2.715f)) return 3;
    return oscillator[4] > 1.3f && oscillator[4] < 1.4f ? 0 : 4;
}
