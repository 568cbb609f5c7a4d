/*
 * Models the flat collision shapes: boxes, lines kept as boxes of height 0, and circles. Corners
 * and bounds are stored values, worked out by UpdateBounds from position, direction and size, so
 * they hold only once it has run on the latest of these. ApplyDensity turns the size of a shape
 * into the mass of its body.
 */
#include "Flatland/Geometry.h"

#include "System/Log.h"

#include <algorithm>
#include <cmath>

namespace Flatland
{

namespace
{

// The layer's own degree factor; the body rotation uses atan(1) / 45 instead (see Object::SetAngle).
constexpr float DegreesToRadians = 0.0174532924f;

// A shape of no size or a density of 0 gives no valid mass, which the engine would abort on: such a
// body keeps the mass it had.
void SetBoxMass(dBodyID body, float density, float sideX, float sideY, float sideZ)
{
    dMass mass;
    dMassSetBox(&mass, density, sideX, sideY, sideZ);
    // The isfinite test comes first because a NaN or infinite product of density and sides must
    // not reach the body.
    if (!(std::isfinite(mass.mass) && mass.mass > 0.0f) || !dMassCheck(&mass))
    {
        Tprintf("WARNING> A body of %g x %g and density %g has no mass: it keeps the one it had\n", sideX,
                sideY, density);
        return;
    }
    dBodySetMass(body, &mass);
}

} // namespace

// Positive degrees turn clockwise with y up: (0, 1) by 90 gives (1, 0).
Math::Vec2 RotateVector(const Math::Vec2& v, float degrees)
{
    const float angle = degrees * DegreesToRadians;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c + v.y * s, v.y * c - v.x * s};
}

void Geometry::ApplyDensity(dBodyID, float) {}

void Geometry::Rotate(float degrees)
{
    // Turns the direction alone; corners and bounds keep the old pose until UpdateBounds runs.
    m_Direction = RotateVector(m_Direction, degrees);
}

Quad::Quad(float width, float height)
{
    SetSize(width, height);
}

void Quad::UpdateBounds()
{
    const Math::Vec2 x = m_Direction * m_HalfExtents.x;
    const Math::Vec2 y = GetYAxis() * m_HalfExtents.y;
    // Neighbours in the array share an edge, which CollideLineBox relies on when it walks the
    // edges. With half extents (2, 1), no turn and the centre at 0 the order is (-2, -1), (2, -1),
    // (2, 1), (-2, 1).
    m_Corners[0] = m_Position - x - y;
    m_Corners[1] = m_Position + x - y;
    m_Corners[2] = m_Position + x + y;
    m_Corners[3] = m_Position - x + y;
    m_BoundsMin = m_BoundsMax = m_Corners[0];
    for (int i = 1; i < 4; ++i)
    {
        m_BoundsMin = {std::min(m_BoundsMin.x, m_Corners[i].x), std::min(m_BoundsMin.y, m_Corners[i].y)};
        m_BoundsMax = {std::max(m_BoundsMax.x, m_Corners[i].x), std::max(m_BoundsMax.y, m_Corners[i].y)};
    }
}

void Quad::ApplyDensity(dBodyID body, float density)
{
    const float height = 2.0f * m_HalfExtents.y;
    // A line has height 0 and would get no mass, so it counts as 1 high: length 10 at density 2
    // weighs 20.
    SetBoxMass(body, density, 2.0f * m_HalfExtents.x, height == 0.0f ? 1.0f : height, 1.0f);
}

float Quad::GetRadius() const
{
    return std::min(m_HalfExtents.x, m_HalfExtents.y);
}

float Quad::GetHalfExtent(std::int32_t axis) const
{
    return m_HalfExtents[axis];
}

void Quad::SetHalfExtent(std::int32_t axis, float halfExtent)
{
    m_HalfExtents[axis] = halfExtent;
}

void Quad::SetSize(float width, float height)
{
    m_HalfExtents = Math::Vec2(width, height) * 0.5f;
    UpdateBounds();
}

Math::Vec2 Quad::GetAxis(std::int32_t axis) const
{
    return axis == 0 ? m_Direction * m_HalfExtents.x : GetYAxis() * m_HalfExtents.y;
}

Block::Block(const Math::Vec2& position, float width, float height) : Quad(width, height)
{
    m_Position = position;
    m_Direction = Math::Vec2(1.0f, 0.0f);
    // The Quad constructor worked out the bounds before position and direction were set here, so
    // they are worked out again.
    UpdateBounds();
}

Line::Line() : Quad(0.0f, 0.0f) {}

void Line::Set(const Math::Vec2& start, const Math::Vec2& end, const Math::Vec2& normal,
               const Math::Vec2& startNormal, const Math::Vec2& endNormal)
{
    const Math::Vec2 span = end - start;
    const float length = span.Length();
    SetSize(length, 0.0f);
    m_Position = (start + end) * 0.5f;
    m_Direction = span / length;
    m_Normal = normal;
    // The limits are the end normals turned a quarter clockwise: normal (0, 1) gives (1, 0), which
    // points from start to end on a line running along +x.
    m_EndLimitA = Math::Vec2(startNormal.y, -startNormal.x);
    m_EndLimitB = Math::Vec2(endNormal.y, -endNormal.x);
    UpdateBounds();
}

Circle::Circle(const Math::Vec2& position, float radius) : m_Radius(radius)
{
    m_Position = position;
    UpdateBounds();
}

void Circle::UpdateBounds()
{
    m_BoundsMin = m_Position - Math::Vec2(m_Radius, m_Radius);
    m_BoundsMax = m_Position + Math::Vec2(m_Radius, m_Radius);
}

void Circle::ApplyDensity(dBodyID body, float density)
{
    SetBoxMass(body, density, m_Radius, m_Radius, 1.0f);
}

} // namespace Flatland
