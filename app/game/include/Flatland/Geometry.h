// The 2D geometries of the collision layer, in the plane z = 0: boxes, lines (boxes of zero height with a
// normal and end limits) and circles. A geometry holds its rotation as the unit direction of its x axis;
// its y axis is always (-direction.y, direction.x). Setters only store: bounds follow UpdateBounds.
#pragma once

#include "Math/Vec2.h"

#include <ode/ode.h>

#include <cstdint>

namespace Flatland
{

// The values of Geometry::GetType.
enum GeometryType : std::int32_t
{
    GeometryBox = 0,
    GeometryLine = 1,
    GeometryCircle = 2,
};

// (x, y) turned clockwise by the angle: (x·c + y·s, y·c - x·s).
Math::Vec2 RotateVector(const Math::Vec2& v, float degrees);

class Geometry
{
public:
    virtual ~Geometry() = default;

    virtual void UpdateBounds() = 0;
    virtual void SetPosition(const Math::Vec2& position) { m_Position = position; }
    virtual void SetDirection(const Math::Vec2& direction) { m_Direction = direction; }
    // Gives the body the mass of this geometry at the density; nothing for a bare geometry.
    virtual void ApplyDensity(dBodyID body, float density);
    virtual std::int32_t GetType() const = 0;
    virtual float GetRadius() const = 0;

    // Turns the direction clockwise; bounds are not refreshed.
    void Rotate(float degrees);

    const Math::Vec2& GetPosition() const { return m_Position; }
    const Math::Vec2& GetDirection() const { return m_Direction; }
    Math::Vec2 GetYAxis() const { return m_Direction.RotatedPI2(); }
    const Math::Vec2& GetBoundsMin() const { return m_BoundsMin; }
    const Math::Vec2& GetBoundsMax() const { return m_BoundsMax; }

protected:
    Geometry() = default;
    Geometry(const Geometry&) = default;
    Geometry& operator=(const Geometry&) = default;

    Math::Vec2 m_BoundsMin;
    Math::Vec2 m_BoundsMax;
    Math::Vec2 m_Direction{1.0f, 0.0f};
    Math::Vec2 m_Position;
};

// A box of half extents (hx, hy) about its position.
class Quad : public Geometry
{
public:
    Quad(float width, float height);

    // Corners c0 = p - d·hx - n·hy, c1 = p + d·hx - n·hy, c2 = p + d·hx + n·hy, c3 = p - d·hx + n·hy,
    // then the bounds around them.
    void UpdateBounds() override;
    // A box mass of sides (2·hx, 2·hy, 1); a height of 0 counts as side 1.
    void ApplyDensity(dBodyID body, float density) override;
    std::int32_t GetType() const override { return GeometryBox; }
    // The smaller half extent.
    float GetRadius() const override;
    // Axis 0 is x, 1 is y.
    virtual float GetHalfExtent(std::int32_t axis) const;
    // Bounds are not refreshed.
    virtual void SetHalfExtent(std::int32_t axis, float halfExtent);

    // Half extents from the full size, then the bounds.
    void SetSize(float width, float height);
    // direction·hx for axis 0, y axis·hy for axis 1.
    Math::Vec2 GetAxis(std::int32_t axis) const;
    const Math::Vec2& GetCorner(int i) const { return m_Corners[i]; }

protected:
    Math::Vec2 m_HalfExtents;
    Math::Vec2 m_Corners[4];
};

// A placed, unrotated box.
class Block final : public Quad
{
public:
    Block(const Math::Vec2& position, float width, float height);
};

// A segment: a quad of half length hx and height 0, with the normal of its solid side and two end limits
// built from the normals at its ends. The start point is position - direction·hx, the end position +
// direction·hx.
class Line final : public Quad
{
public:
    Line();

    void Set(const Math::Vec2& start, const Math::Vec2& end, const Math::Vec2& normal,
             const Math::Vec2& startNormal, const Math::Vec2& endNormal);

    std::int32_t GetType() const override { return GeometryLine; }
    float GetRadius() const override { return 0.0f; }

    Math::Vec2 GetStart() const { return m_Position - m_Direction * m_HalfExtents.x; }
    Math::Vec2 GetEnd() const { return m_Position + m_Direction * m_HalfExtents.x; }
    float GetLength() const { return 2.0f * m_HalfExtents.x; }
    const Math::Vec2& GetNormal() const { return m_Normal; }
    // (startNormal.y, -startNormal.x) and (endNormal.y, -endNormal.x).
    const Math::Vec2& GetEndLimitA() const { return m_EndLimitA; }
    const Math::Vec2& GetEndLimitB() const { return m_EndLimitB; }
    // The normals given to Set for the two ends, recovered from the limits.
    Math::Vec2 GetStartNormal() const { return {-m_EndLimitA.y, m_EndLimitA.x}; }
    Math::Vec2 GetEndNormal() const { return {-m_EndLimitB.y, m_EndLimitB.x}; }

private:
    Math::Vec2 m_Normal;
    Math::Vec2 m_EndLimitA;
    Math::Vec2 m_EndLimitB;
};

class Circle final : public Geometry
{
public:
    Circle(const Math::Vec2& position, float radius);

    void UpdateBounds() override;
    // A box mass of sides (radius, radius, 1), not a disc.
    void ApplyDensity(dBodyID body, float density) override;
    std::int32_t GetType() const override { return GeometryCircle; }
    float GetRadius() const override { return m_Radius; }

private:
    float m_Radius;
};

} // namespace Flatland
