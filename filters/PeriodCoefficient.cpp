#include "Filters.h"
#include "SineCosine.h"

namespace tavrel {
namespace {

// 3.1415926535 / 180 in double arithmetic, deliberately not pi / 180: the
// slightly short factor keeps period 4 just below a right angle, where the
// coefficient is close to 1 instead of collapsing to 0.
constexpr double kDegreesToRadians = 3.1415926535 / 180.0;
constexpr double kFullCycleDegrees = 360.0;
static_assert(kDegreesToRadians == 0.017453292519444445, "degrees-to-radians factor");

}  // namespace

double PeriodCoefficient(int32_t period, double cycleFactor) {
    const double angle = ((kDegreesToRadians * cycleFactor) * kFullCycleDegrees) / static_cast<double>(period);
    const SineCosine trig = SineAndCosine(angle);
    return ((trig.sine + trig.cosine) - 1.0) / trig.cosine;
}

}  // namespace tavrel
