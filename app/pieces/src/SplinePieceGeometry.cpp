/*
 * Checks that a spline can be built along before geometry code divides by its length or segment
 * count, and logs the first fault found.
 */
#include "Vorn/SplinePieceGeometry.h"

#include "System/Log.h"
#include "Vorn/Spline.h"

namespace Vorn
{

bool CanBuildAlongSpline(const Spline* spline, unsigned pieceId, const char* what)
{
    const char* fault = nullptr;
    // The null test must come first, as the others use the spline. The negated comparison also
    // rejects a NaN length.
    if (!spline)
        fault = "it has no spline";
    else if (spline->GetSegmentCount() < 1 || spline->IsEmpty())
        fault = "its spline has no segment";
    else if (!(spline->Curve.GetLength() > 0.0f))
        fault = "its spline has no length";
    if (!fault)
        return true;
    Tprintf("LEVEL DESIGN ERROR> Spline piece %u: %s, no %s\n", pieceId, fault, what);
    return false;
}

} // namespace Vorn
