// Casts against one straight edge, shared by lines, polygons and boxes.
#pragma once

#include "Math/Vec2.h"

namespace World2D
{

class IShape;
struct ContactInfo;

// The side of an edge q0 -> q1 that stops a sweep.
enum class EdgeFace
{
    Left,  // lines and polygons
    Right, // boxes, whose corners run counter-clockwise
};

// Unit vector (-v.y, v.x) / |v|; zero for a zero vector.
Math::Vec2 UnitLeftPerpendicular(const Math::Vec2& v);

// Ray from `from` along d against edge q0 -> q1. An equal distance replaces the
// result, so of two shapes at the same distance the later one wins.
bool RayCastEdge(IShape* shape, const Math::Vec2& from, const Math::Vec2& d, const Math::Vec2& q0,
                 const Math::Vec2& q1, ContactInfo* result);

// Circle of the given radius swept from `from` along d against the edge's face side.
bool SphereCastEdge(IShape* shape, const Math::Vec2& from, const Math::Vec2& d, float radius,
                    const Math::Vec2& q0, const Math::Vec2& q1, EdgeFace face, ContactInfo* result);

} // namespace World2D
