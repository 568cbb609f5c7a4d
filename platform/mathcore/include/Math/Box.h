#pragma once

// Oriented box: a centre, three unit axes at right angles and the half extent along each. A half
// extent of 0 makes a flat box (a rectangle).

#include "Math/Vec3.h"

namespace Math
{

struct Box
{
    Vec3 Center;
    Vec3 Axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 HalfExtents;

    // Corner c takes +HalfExtents[i] along axis i when bit i of c is set, -HalfExtents[i] otherwise.
    Vec3 GetCorner(int c) const
    {
        Vec3 corner = Center;
        for (int i = 0; i < 3; ++i)
            corner += Axis[i] * (c & (1 << i) ? HalfExtents[i] : -HalfExtents[i]);
        return corner;
    }
};

} // namespace Math
