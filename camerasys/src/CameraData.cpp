/*
 * Blends two camera poses linearly, except that clearly different fields of view are blended
 * through the half width of the view at the look-at point, so what is looked at changes its
 * apparent extent evenly.
 */
#include "Cam/CameraData.h"

#include <cmath>

namespace Cam
{

namespace
{

float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

Math::Vec3 Lerp(const Math::Vec3& from, const Math::Vec3& to, float t)
{
    return from + (to - from) * t;
}

// Half the width of the view at the distance of the look-at point.
float HalfWidth(const CameraData& pose)
{
    return std::tan(pose.FOV * 0.5f) * Math::Vec3::Dist(pose.Position, pose.Lookat);
}

} // namespace

void CameraData::Blend(const CameraData& from, const CameraData& to, CameraData* out, float t)
{
    out->Position = Lerp(from.Position, to.Position, t);
    out->Lookat = Lerp(from.Lookat, to.Lookat, t);
    out->Up = Lerp(from.Up, to.Up, t);

    const float distance = Math::Vec3::Dist(out->Position, out->Lookat);
    // The width blend divides by the distance, so a zero distance takes the linear blend, as do
    // views within 0.1 of each other.
    if (std::fabs(from.FOV - to.FOV) <= 0.1f || distance == 0.0f)
        out->FOV = Lerp(from.FOV, to.FOV, t);
    else
        out->FOV = 2.0f * std::atan(Lerp(HalfWidth(from), HalfWidth(to), t) / distance);

    out->Zmax = Lerp(from.Zmax, to.Zmax, t);
    out->Zmin = Lerp(from.Zmin, to.Zmin, t);
}

} // namespace Cam
