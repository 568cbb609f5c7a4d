/*
 * Converts float coordinates to fixed point, testing the range before the cast to 32 bits, which
 * would be undefined for a value that does not fit.
 */
#include "FixedPoint.h"

#include "System/Log.h"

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

bool ToFixedPoint(const Math::Vec3& point, FixedPoint* out)
{
    // Stops at the first refused coordinate, so out may be partly overwritten on failure.
    if (ToFixed(point.x, &out->x) && ToFixed(point.y, &out->y) && ToFixed(point.z, &out->z))
        return true;
    Tprintf("WARNING> Tesselator: point (%g, %g, %g) is out of the fixed-point range\n", point.x, point.y,
            point.z);
    return false;
}

} // namespace Tesselator
