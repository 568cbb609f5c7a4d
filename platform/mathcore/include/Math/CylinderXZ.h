#pragma once

// Upright bounding cylinder: its axis is parallel to y through (centerX, centerZ), and it spans y
// from minY to maxY. Five floats, as mesh files store it.

namespace Math
{

struct CylinderXZ
{
    float centerX = 0.0f;
    float centerZ = 0.0f;
    float radius = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;

    float GetRadius() const { return radius; }
};

static_assert(sizeof(CylinderXZ) == 20, "CylinderXZ is five floats");

} // namespace Math
