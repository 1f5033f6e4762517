/* A host that uses every declaration of the public header; compiled, not run,
 * once per language standard (as C, and as C++ with -x c++). */
#include "TavrelFilter.h"

int main(void) {
    TavrelFilterFunction filter = TavrelFilter;
    TavrelOscillatorFunction oscillator = TavrelOscillator;
    int64_t span = TavrelSettlingSpan(10, 48);
    return (filter != 0 && oscillator != 0 && span == TAVREL_FIRST_WRITTEN + 144) ? 0 : 1;
}
