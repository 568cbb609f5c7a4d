#pragma once

// Axis-aligned box: minimum corner, then maximum corner. A box is empty when its minimum
// is Vec3::Max or its maximum is Vec3::Min; a default box is empty (min = Vec3::Max,
// max = Vec3::Min), so growing it by points or boxes gives their bounds.

#include "Math/Line.h"
#include "Math/Sphere.h"
#include "Math/Vec3.h"

namespace Math
{

struct Mat4;

struct AABB
{
    Vec3 min = Vec3::Max;
    Vec3 max = Vec3::Min;

    constexpr AABB() = default;
    constexpr AABB(const Vec3& min_, const Vec3& max_) : min(min_), max(max_) {}

    bool IsEmpty() const { return min == Vec3::Max || max == Vec3::Min; }
    Vec3 GetCenter() const { return (min + max) * 0.5f; }
    Vec3 GetHalfSize() const { return (max - min) * 0.5f; }

    // Grows the box to hold the point.
    void Extend(const Vec3& point);
    // Grows the box to hold another box; an empty box adds nothing.
    void Extend(const AABB& box);

    // Closed box: points on the faces are inside.
    bool Contains(const Vec3& point) const;
    // True when the sphere reaches the box (touching counts).
    bool Intersects(const Sphere& sphere) const;
    // True when the line passes through the closed box, in either direction along it; never for an
    // empty box.
    bool Intersects(const Line& line) const;

    // The bounds of the eight corners carried through the transform; an empty box stays empty.
    AABB Transformed(const Mat4& transform) const;
};

} // namespace Math
