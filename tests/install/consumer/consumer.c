/* A tiny C host of the installed libraries: both calls, what they must
 * leave alone, and the stream's pushes, which must give the same bits.
 * Exit status 0 when the results are as expected. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <TavrelFilter.h>
#include <TavrelStream.h>

int main(void) {
    const float input[6] = {1, 2, 3, 4, 5, 6};
    float filter[6] = {-1, -1, -1, -1, -1, -1}, oscillator[6] = {-1, -1, -1, -1, -1, -1};
    TavrelFilter(input, 10, 6, filter);
    TavrelOscillator(input, 10, 48, 6, oscillator);
    printf("filter %g %g, oscillator %g %g\n", filter[4], filter[5], oscillator[4], oscillator[5]);
    if (filter[3] != -1 || oscillator[3] != -1) return 1; /* entries 0 to 3 untouched */
    if (fabs(filter[4] - 1.47) > 0.005 || fabs(filter[5] - 2.71) > 0.005) return 1;
    TavrelStream stream;
    TavrelStreamInit(&stream, 10, 48);
    for (int i = 0; i < 6; ++i) {
        float pushedFilter, pushedOscillator;
        const int32_t written = TavrelStreamPush(&stream, input[i], &pushedFilter, &pushedOscillator);
        if (written != (i >= 4)) return 1;
        if (written && (memcmp(&pushedFilter, &filter[i], sizeof(float)) != 0 ||
                        memcmp(&pushedOscillator, &oscillator[i], sizeof(float)) != 0))
            return 1;
    }
    return oscillator[4] > 1.3 && oscillator[4] < 1.4 ? 0 : 1;
}
