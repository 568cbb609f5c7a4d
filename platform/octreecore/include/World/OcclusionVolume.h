// The space hidden behind one occluder as seen from the camera: a convex set of planes (normals pointing
// into the hidden space), in the plane convention of Math::Frustum.
#pragma once

#include "Math/AABB.h"
#include "Math/Intersection.h"
#include "Math/Vec4.h"

namespace World
{

struct OcclusionVolume
{
    // An occluder box's silhouette seen from a point has at most six edges; its front faces add at most
    // three planes.
    static constexpr unsigned MaxPlanes = 9;

    Math::Vec4 Planes[MaxPlanes];
    unsigned PlaneCount = 0;

    // IS_Inside when the box is wholly hidden behind the occluder; a volume without planes hides nothing.
    Math::IntersectState TestWith(const Math::AABB& box) const;
};

} // namespace World
