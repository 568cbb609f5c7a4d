#include "FixedPoint.h"

#include <cmath>

namespace Tesselator
{

bool ToFixed(float value, int32_t* out)
{
    const double scaled = static_cast<double>(value) * static_cast<double>(FixedOne);
    if (!(std::fabs(scaled) < 1073741824.0)) // 2^30; also rejects NaN
        return false;
    *out = static_cast<int32_t>(scaled);
    return true;
}

} // namespace Tesselator
