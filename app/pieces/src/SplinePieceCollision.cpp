/*
 * Turns a spline into flat collision segments by walking its parameter in quarter-segment steps
 * and joining each deformed sample to the one before. An open spline gets a top line, a bottom
 * line and a cap at both ends; a closed one gets just the top line, closed by a last step back to
 * 0. Segments are appended to the caller's list.
 */
#include "Vorn/SplinePieceCollision.h"

#include "Vorn/Spline.h"
#include "Vorn/SplineDeformer.h"

namespace Vorn
{

namespace
{

// The left-hand normal of the step from a to b.
Math::Vec3 LeftNormal(const Math::Vec3& a, const Math::Vec3& b)
{
    // The result keeps the length of the step: a step of (2, 0) gives (0, 2).
    const Math::Vec3 step = b - a;
    return Math::Vec3(-step.y, step.x, 0.0f);
}

void Add(System::TVector<SplineCollisionSegment>& out, const Math::Vec3& first, const Math::Vec3& second,
         const Math::Vec3& normal)
{
    out.push_back({Math::Vec2(first.x, first.y), Math::Vec2(second.x, second.y), normal});
}

} // namespace

void BuildSplineCollisionSegments(const Spline& spline, bool symmetrical, bool reverseOrientation,
                                  System::TVector<SplineCollisionSegment>& out)
{
    SplineDeformer deformer;
    deformer.SetSpline(&spline);
    const bool closed = spline.Closed;
    const float step = 1.0f / (4.0f * static_cast<float>(spline.GetSegmentCount()));
    const float halfStep = step / 2.0f;
    const float topOffset = symmetrical ? 1.0f : 0.0f;

    float t = 0.0f;
    bool wrapped = false;
    Math::Vec3 previousTop;
    Math::Vec3 previousBottom;
    for (;;)
    {
        Math::Vec3 top;
        Math::Vec3 bottom;
        deformer.DeformPoint(topOffset, 0.0f, t, halfStep, top);
        deformer.DeformPoint(-1.0f, 0.0f, t, halfStep, bottom);
        // The first sample has no predecessor; on the closing pass t is 0 again, so wrapped has to
        // let it through.
        if (t > 0.0f || wrapped)
        {
            const Math::Vec3 normal = LeftNormal(previousTop, top);
            Add(out, previousTop, top, reverseOrientation != closed ? normal : -normal);
            if (!closed)
                Add(out, previousBottom, bottom, reverseOrientation ? -normal : normal);
        }
        if (!closed && (t == 0.0f || t == 1.0f))
        {
            const Math::Vec3 cap = LeftNormal(bottom, top);
            Add(out, bottom, top, reverseOrientation != (t == 0.0f) ? cap : -cap);
        }
        previousTop = top;
        previousBottom = bottom;
        if (t == 1.0f || wrapped)
            break;
        t += step;
        // Snapping makes the exact comparisons with 0 and 1 work despite rounding in the sum. With
        // 2 segments the step is 0.125, and a t above 0.9375 becomes the last sample.
        if (t > 1.0f - halfStep)
        {
            if (closed)
            {
                t = 0.0f;
                wrapped = true;
            }
            else
            {
                t = 1.0f;
            }
        }
    }
}

} // namespace Vorn
