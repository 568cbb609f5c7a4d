#include "Math/Frustum.h"

namespace Math
{
namespace
{

Vec4 Column(const Mat4& m, int c)
{
    return {m(0, c), m(1, c), m(2, c), m(3, c)};
}

Vec4 Normalized(const Vec4& plane)
{
    const float length = Vec3(plane.x, plane.y, plane.z).Length();
    return length > 0.0f ? plane / length : plane;
}

} // namespace

void Frustum::Update(const Mat4& viewProjection, const Vec3& origin, float zNear, float zFar)
{
    // A clip-space point (x, y, z, w) of a row-vector transform is inside when
    // -w <= x <= w, -w <= y <= w and 0 <= z <= w; each bound is a column combination.
    const Vec4 x = Column(viewProjection, 0);
    const Vec4 y = Column(viewProjection, 1);
    const Vec4 z = Column(viewProjection, 2);
    const Vec4 w = Column(viewProjection, 3);
    m_Planes[Left] = Normalized(w + x);
    m_Planes[Right] = Normalized(w - x);
    m_Planes[Bottom] = Normalized(w + y);
    m_Planes[Top] = Normalized(w - y);
    // The near plane's normal is the viewing direction; both depth planes are placed from
    // the eye so that they stay exact when the projection is far from the origin.
    const Vec3 forward = Normalized(z).ToVec3();
    const float atEye = forward.Dot(origin);
    m_Planes[Near] = Vec4(forward, -atEye - zNear);
    m_Planes[Far] = Vec4(-forward, atEye + zFar);
}

} // namespace Math
