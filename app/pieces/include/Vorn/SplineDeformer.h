// Bends points of a template mesh along a spline: a template point's y, in thicknesses, goes across
// the curve and its z, in half depths, into depth, at curve parameter t. The spline is not owned and
// must outlive the deformer's use of it; its curve must be built.
#pragma once

#include "Math/Vec3.h"

namespace Vorn
{

class Spline;

class SplineDeformer
{
public:
    void SetSpline(const Spline* spline) { m_Spline = spline; }

    // The point offset thicknesses to the left of the curve at t (to the right when the spline is
    // reversed) and depthFactor half depths deep, in local space. sampleDelta is the half-width of the
    // tangent smoothing. With inNormal, the template normal bent the same way goes to outNormal (its x
    // negated first when flipNormal); without, no normal is made. applyTorsion twists both about the
    // tangent by the node torsion.
    void DeformPoint(float offset, float depthFactor, float t, float sampleDelta, Math::Vec3& outPosition,
                     const Math::Vec3* inNormal = nullptr, Math::Vec3* outNormal = nullptr,
                     bool applyTorsion = false, bool flipNormal = false) const;
    // DeformPoint with torsion and no normal, taken to world space.
    void DeformPointToWorld(float offset, float depthFactor, float t, float sampleDelta,
                            Math::Vec3& outPosition) const;

private:
    const Spline* m_Spline = nullptr;
};

} // namespace Vorn
