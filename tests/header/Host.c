/* A host that uses every declaration of the public header; compiled, not run,
 * once per language standard (as C, and as C++ with -x c++). */
#include "TavrelFilter.h"

int main(void) {
    TavrelFilterFunction filter = TavrelFilter;
    TavrelOscillatorFunction oscillator = TavrelOscillator;
    int64_t span = TavrelSettlingSpan(TAVREL_SMALLEST_PERIOD, TAVREL_SMALLEST_HIGH_PASS_PERIOD);
    int32_t largest = TAVREL_LARGEST_PERIOD;
    return (filter != 0 && oscillator != 0 && span == TAVREL_FIRST_WRITTEN + 12 && largest > 0) ? 0 : 1;
}
