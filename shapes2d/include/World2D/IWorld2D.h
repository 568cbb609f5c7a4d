#pragma once

#include "Math/AABB2.h"
#include "Math/Vec2.h"
#include "System/TVector.h"

namespace World2D
{

class IShape;
class IWorld2D;
struct ContactInfo;

using ShapeList = System::TVector<IShape*>;

// Decides whether a cast tests a shape; userData is the cast's own argument.
using ShapeFilter = bool (*)(IShape* shape, IWorld2D* world, void* userData);

// A world of query shapes of width by height, centred on the origin. It does not own
// its shapes. Neighbourhood queries empty their out list first and list a shape at
// most once; queries and casts must not interleave (they share the stamps that drop duplicates).
class IWorld2D
{
public:
    IWorld2D(float width, float height) : m_Width(width), m_Height(height) {}
    virtual ~IWorld2D() = default;

    virtual Math::AABB2 GetWorldAABB() const;
    // Closest hit from `from` to `to`, skipping `ignore` and every shape the filter (when
    // given) refuses. result's distance is a fraction of to - from; it is set to 10
    // before the shapes are tested.
    virtual bool RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, ContactInfo* result,
                                IShape* ignore, ShapeFilter filter, void* userData) = 0;
    // As RayCastClosest for a circle of the given radius swept from `from` to `to`.
    virtual bool SphereCastClosest(const Math::Vec2& from, const Math::Vec2& to, float radius,
                                   ContactInfo* result, IShape* ignore, ShapeFilter filter,
                                   void* userData) = 0;
    // Oriented box: full size (length along direction, width across); direction is unit.
    virtual void GetCloseShapes(const Math::Vec2& centre, const Math::Vec2& size, const Math::Vec2& direction,
                                ShapeList& out) = 0;
    // Segment from `from` to `to`.
    virtual void GetCloseShapes(const Math::Vec2& from, const Math::Vec2& to, ShapeList& out) = 0;
    virtual void GetCloseShapes(const Math::AABB2& box, ShapeList& out) = 0;
    // The shapes near the shape's dynamic box, the shape itself among them.
    virtual void GetCloseShapes(IShape* shape, ShapeList& out) = 0;
    virtual void AddShape(IShape* shape);
    virtual void RemoveShape(IShape* shape);
    virtual void GetShapes(ShapeList& out) const = 0;
    // Every shape, in order of addition.
    virtual const ShapeList& GetShapes() const = 0;
    // Called by a shape whose dynamic box changed while it is in this world.
    virtual void OnShapeMoved(IShape* shape) = 0;

protected:
    float m_Width;
    float m_Height;
};

} // namespace World2D
