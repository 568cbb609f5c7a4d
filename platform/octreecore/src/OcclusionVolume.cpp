/*
 * Tells where a box lies against the volume's planes; a volume with an unusable plane count hides
 * nothing.
 */
#include "World/OcclusionVolume.h"

namespace World
{

Math::IntersectState OcclusionVolume::TestWith(const Math::AABB& box) const
{
    if (PlaneCount == 0 || PlaneCount > MaxPlanes)
        return Math::IS_Outside;
    return Math::Intersection::TestAABBAgainstPlanes(box, Planes, PlaneCount, 0, nullptr, ~0u);
}

} // namespace World
