// The query shapes of a playing level: circles and boxes stand for moving bodies;
// lines, polygons and composites for static ground. A shape carries an opaque user
// data pointer (the physics layer keeps its collision object there), a placement, a
// static box in its own frame and the dynamic box in world coordinates under which a
// world files it. Move a shape only through SetPosition or OnMoved, so that its world
// re-files it.
#pragma once

#include "Math/AABB2.h"
#include "Math/Vec2.h"

#include <cstdint>

namespace World2D
{

class IWorld2D;
struct ContactInfo;

// The values of IShape::GetType.
enum ShapeType : int32_t
{
    ShapeCircle = 0,
    ShapeQuad = 1,
    ShapeLine = 2,
    ShapePolygon = 3,
    ShapeComposite = 4,
};

class IShape
{
public:
    explicit IShape(void* userData);
    virtual ~IShape() = default;
    IShape(const IShape&) = delete;
    IShape& operator=(const IShape&) = delete;

    virtual int32_t GetType() const = 0;
    // Casts from `from` along the whole cast vector d; hit distances are fractions of d.
    // Each returns true and overwrites result only for a hit closer than result's; a ray
    // meeting an edge (line, box, polygon) at exactly result's distance overwrites it too.
    virtual bool RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result) = 0;
    // Sweeps a circle of the given radius; the hit point is the circle's centre.
    virtual bool SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius,
                            ContactInfo* result) = 0;
    // Refreshes the dynamic box and tells the world, when the shape has one.
    virtual void OnMoved();
    virtual void SetWorld(IWorld2D* world);
    virtual void ClearWorld();
    // Keeps the current dynamic box as the previous one and places the static box by the
    // position and axes. An empty static box gives an empty dynamic box.
    virtual void UpdateDynamicBBox();

    // direction is the unit x axis; the y axis is its left perpendicular.
    void SetPosition(const Math::Vec2& position, const Math::Vec2& direction);

    const Math::AABB2& GetStaticBBox() const { return m_StaticBBox; }
    const Math::AABB2& GetDynamicBBox() const { return m_DynamicBBox; }
    const Math::AABB2& GetOldDynamicBBox() const { return m_OldDynamicBBox; }
    IWorld2D* GetWorld() const { return m_World; }
    void* GetUserData() const { return m_UserData; }

    // The world's own number for the shape while the shape is in it, NoSlot otherwise.
    static constexpr uint32_t NoSlot = 0xFFFFFFFFu;
    uint32_t GetWorldSlot() const { return m_WorldSlot; }
    void SetWorldSlot(uint32_t slot) { m_WorldSlot = slot; }

protected:
    // The corners of the static box, (min.x, min.y), (max.x, min.y), (max.x, max.y),
    // (min.x, max.y), placed by the position and axes.
    void PlaceStaticBoxCorners(Math::Vec2 corners[4]) const;
    static Math::AABB2 BoundsOf(const Math::Vec2 corners[4]);
    // Keeps the current dynamic box as the previous one.
    void SetDynamicBBox(const Math::AABB2& box);

    IWorld2D* m_World = nullptr;
    void* m_UserData;
    Math::Vec2 m_Position{0.0f, 0.0f};
    Math::Vec2 m_XAxis{1.0f, 0.0f};
    Math::Vec2 m_YAxis{0.0f, 1.0f};
    Math::AABB2 m_StaticBBox;
    Math::AABB2 m_DynamicBBox;
    Math::AABB2 m_OldDynamicBBox;
    uint32_t m_WorldSlot = NoSlot;
};

} // namespace World2D
