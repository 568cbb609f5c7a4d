#include "Vorn/SplineDeformer.h"

#include "Vorn/Spline.h"

#include <cmath>

namespace Vorn
{

namespace
{

// Turns v about the tangent direction through pivot by angle: only its part across the curve in the
// plane and its depth take part, so a part along the tangent is dropped.
void Twist(Math::Vec3& v, const Math::Vec3& direction, const Math::Vec3& pivot, float angle)
{
    if (angle == 0.0f)
        return;
    const Math::Vec3 across(-direction.y, direction.x, 0.0f);
    const Math::Vec3 w = v - pivot;
    const float a = w.Dot(across);
    const float z = w.z;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float a2 = a * c + z * s;
    const float z2 = z * c - a * s;
    v = pivot + across * a2;
    v.z = pivot.z + z2;
}

} // namespace

void SplineDeformer::DeformPoint(float offset, float depthFactor, float t, float sampleDelta,
                                 Math::Vec3& outPosition, const Math::Vec3* inNormal, Math::Vec3* outNormal,
                                 bool applyTorsion, bool flipNormal) const
{
    const Spline& spline = *m_Spline;
    const Math::HermiteCurve3& curve = spline.Curve;
    Math::Vec3 position;
    curve.GetPosition(t, position);
    // The twist turns about the curve point itself, before its depth is set.
    const Math::Vec3 pivot = position;
    position.z = spline.GetScaleAt(t) * spline.Depth * 0.5f * depthFactor;
    float angle = applyTorsion ? spline.GetTorsionAt(t) : 0.0f;
    if (std::fabs(angle) < 0.0001f)
        angle = 0.0f;
    if (offset == 0.0f && !inNormal && angle == 0.0f)
    {
        outPosition = position;
        return;
    }

    Math::Vec3 before;
    Math::Vec3 after;
    curve.GetTangent(t <= sampleDelta ? 0.0f : t - sampleDelta, before);
    curve.GetTangent(t >= 1.0f - sampleDelta ? 1.0f : t + sampleDelta, after);
    before.Normalize();
    after.Normalize();
    const Math::Vec3 direction = (before + after).Normalized();
    const Math::Vec3 normal(-direction.y, direction.x, 0.0f);
    // 1 on a straight stretch, up to 1.41 at a right angle: the band keeps its width round bends.
    float width = spline.Thickness * offset * spline.GetThicknessScaleAt(t) *
                  (1.41f - 0.41f * std::fabs(before.Dot(after)));
    if (spline.Reversed)
        width = -width;
    position += normal * width;
    Twist(position, direction, pivot, angle);
    outPosition = position;

    if (!inNormal || !outNormal)
        return;
    const float along = flipNormal ? -inNormal->x : inNormal->x;
    Math::Vec3 bent = direction * along + normal * inNormal->y;
    if (spline.Reversed)
        bent = -bent;
    bent.z = inNormal->z;
    Twist(bent, direction, Math::Vec3::Zero, angle);
    *outNormal = bent;
}

void SplineDeformer::DeformPointToWorld(float offset, float depthFactor, float t, float sampleDelta,
                                        Math::Vec3& outPosition) const
{
    Math::Vec3 local;
    DeformPoint(offset, depthFactor, t, sampleDelta, local, nullptr, nullptr, true, false);
    outPosition = m_Spline->ToWorld(local);
}

} // namespace Vorn
