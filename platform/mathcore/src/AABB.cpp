/*
 * Grows, tests and transforms axis-aligned boxes held as a min and a max corner. Faces count as
 * inside in the tests, so touching is a hit. Empty boxes are screened out before the sphere and
 * line tests and before their corners are reused.
 */
#include "Math/AABB.h"

#include "Math/Mat4.h"

#include <algorithm>
#include <cfloat>
#include <utility>

namespace Math
{

void AABB::Extend(const Vec3& point)
{
    min = Vec3::ComponentMin(min, point);
    max = Vec3::ComponentMax(max, point);
}

void AABB::Extend(const AABB& box)
{
    // The corners of an empty box are inverted extremes; taken in as points they would blow this
    // box up.
    if (box.IsEmpty())
        return;
    Extend(box.min);
    Extend(box.max);
}

bool AABB::Contains(const Vec3& p) const
{
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

bool AABB::Intersects(const Sphere& sphere) const
{
    if (IsEmpty())
        return false;
    const Vec3 closest = Vec3::ComponentMin(Vec3::ComponentMax(sphere.center, min), max);
    return (closest - sphere.center).LengthSq() <= sphere.radius * sphere.radius;
}

bool AABB::Intersects(const Line& line) const
{
    if (IsEmpty())
        return false;
    // The slabs between each pair of faces cut the line to one parameter range; the line meets the box
    // when the three ranges share a value.
    float enter = -FLT_MAX;
    float leave = FLT_MAX;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float origin = line.Origin[axis];
        const float direction = line.Direction[axis];
        // A line parallel to the slab never crosses its faces: outside them it misses, between
        // them it leaves the range alone. Dividing would give infinity or NaN.
        if (direction == 0.0f)
        {
            if (origin < min[axis] || origin > max[axis])
                return false;
            continue;
        }
        float first = (min[axis] - origin) / direction;
        float second = (max[axis] - origin) / direction;
        if (first > second)
            std::swap(first, second);
        enter = std::max(enter, first);
        leave = std::min(leave, second);
        if (enter > leave)
            return false;
    }
    return true;
}

AABB AABB::Transformed(const Mat4& transform) const
{
    AABB out;
    if (IsEmpty())
        return out;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of corner pick max over min for x, y and z: 5 is (max.x, min.y, max.z).
        const Vec3 p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                     (corner & 4) ? max.z : min.z);
        out.Extend(transform.TransformPoint(p));
    }
    return out;
}

} // namespace Math
