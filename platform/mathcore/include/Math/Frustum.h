#pragma once

// View frustum as six planes (a, b, c, d), normals pointing inside, so that a point p
// is inside a plane when a·p.x + b·p.y + c·p.z + d >= 0. Planes are unit length and come
// in the order of Plane: the four sides first, then near and far.

#include "Math/Mat4.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"

namespace Math
{

class Frustum
{
public:
    enum Plane
    {
        Left = 0,
        Right = 1,
        Bottom = 2,
        Top = 3,
        Near = 4,
        Far = 5,
        PlaneCount = 6
    };

    // Everything inside: all planes at zero.
    Frustum() = default;

    // Rebuilds the planes from the view × projection matrix (Direct3D clip space, depth 0
    // to 1); the near and far planes are placed zNear and zFar from origin, the eye.
    void Update(const Mat4& viewProjection, const Vec3& origin, float zNear, float zFar);

    // Pointer to plane i; planes i + 1 ... follow it in memory (for TestAABBAgainstPlanes).
    const Vec4* GetPlanePointer(int i) const { return &m_Planes[i]; }

private:
    Vec4 m_Planes[PlaneCount];
};

} // namespace Math
