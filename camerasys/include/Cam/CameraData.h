// The pose a camera mode hands the camera manager once a frame: eye, look-at point, up direction, vertical
// field of view and the far and near clip distances. A plain record, copied by value.
#pragma once

#include "Math/Vec3.h"

namespace Cam
{

struct CameraData
{
    Math::Vec3 Position;
    Math::Vec3 Lookat;
    // Any length; never renormalised.
    Math::Vec3 Up;
    // Vertical, in radians.
    float FOV = 0.0f;
    float Zmax = 0.0f;
    float Zmin = 0.0f;

    // Writes the blend of `from` and `to` at `t` (used as given, not clamped) into `out`, a third record.
    // Points, vectors and distances are interpolated linearly. Fields of view more than 0.1 rad apart are
    // blended through the half-width of the view at the look-at distance, so a zoom between two framings
    // keeps the subject's size changing evenly; closer ones, or a blended eye on its look-at point, blend
    // the angle itself.
    static void Blend(const CameraData& from, const CameraData& to, CameraData* out, float t);
};

} // namespace Cam
