// How the collision layer sees the 2D shape world: neighbourhood queries as array views, casts with the
// layer's own filter, shape moves, the object behind a shape, and line geometries built from static
// shapes. Views stay valid until the next query of the same kind or until the shape world changes. Casts
// keep their filter in the wrapper while they run and must not be nested.
#pragma once

#include "Flatland/Array.h"
#include "Math/Vec2.h"

namespace World2D
{
class IShape;
struct ContactInfo;
} // namespace World2D

namespace Flatland
{

class IWorld2DWrapper;
class Line;
class Object;

// Decides whether a cast tests a shape; userData is the cast's own argument.
using CastShapeFilter = bool (*)(World2D::IShape* shape, IWorld2DWrapper* wrapper, void* userData);

class IWorld2DWrapper
{
public:
    virtual ~IWorld2DWrapper() = default;

    // Closest hit from `from` to `to`, skipping `ignore` and what the filter (when given) refuses. On a hit
    // out gets the hit, its distance the fraction of the cast; without one out is left alone.
    virtual bool RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, World2D::ContactInfo* out,
                                World2D::IShape* ignore, CastShapeFilter filter, void* filterData) = 0;
    // As RayCastClosest for a circle of the radius swept from `from` to `to`.
    virtual bool SphereCastClosest(const Math::Vec2& from, const Math::Vec2& to, float radius,
                                   World2D::ContactInfo* out, World2D::IShape* ignore, CastShapeFilter filter,
                                   void* filterData) = 0;
    // The shapes near the shape, itself among them.
    virtual void GetCloseShapes(World2D::IShape* shape, Array<World2D::IShape*>* out) = 0;
    // Every shape of the world in its order.
    virtual void GetShapes(Array<World2D::IShape*>* out) = 0;
    virtual void MoveShape(World2D::IShape* shape, const Math::Vec2* position,
                           const Math::Vec2* direction) = 0;
    // The shape's collision object.
    virtual Object* GetObject(World2D::IShape* shape) = 0;
    // Lines, polygons and composites are static: they never start a pair.
    virtual bool IsStatic(World2D::IShape* shape) = 0;
    // The line geometries of a static shape, in one block that out owns.
    virtual void BuildLines(World2D::IShape* shape, Array<Line>* out) = 0;
};

} // namespace Flatland
