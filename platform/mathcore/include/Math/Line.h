#pragma once

// Infinite line in space: the points Origin + t·Direction for every real t. The direction need not be
// unit length; a zero direction makes the line the single point Origin.

#include "Math/Vec3.h"

namespace Math
{

struct Line
{
    Vec3 Origin;
    Vec3 Direction;

    constexpr Line() = default;
    constexpr Line(const Vec3& origin, const Vec3& direction) : Origin(origin), Direction(direction) {}

    Vec3 PointAt(float t) const { return Origin + Direction * t; }

    // The point of the line nearest to p; Origin for a zero direction.
    Vec3 GetClosestPoint(const Vec3& p) const
    {
        const float lengthSq = Direction.LengthSq();
        if (lengthSq == 0.0f)
            return Origin;
        return PointAt((p - Origin).Dot(Direction) / lengthSq);
    }
};

} // namespace Math
