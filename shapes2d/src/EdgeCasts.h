// Casts against one straight edge, shared by lines, polygons and boxes.
#pragma once

#include "Math/Intersection.h"
#include "Math/Vec2.h"
#include "World2D/Edge.h"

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

// A circle of the radius swept from `from` along d, with d's length worked out once for
// all the edges it is tested against.
struct CircleSweep
{
    CircleSweep(const Math::Vec2& from, const Math::Vec2& d, float radius);

    Math::Vec2 from;
    Math::Vec2 d;
    float radius;
    float length;
};

// Ray from `from` along d against edge q0 -> q1. An equal distance replaces the
// result, so of two shapes at the same distance the later one wins.
bool RayCastEdge(IShape* shape, const Math::Vec2& from, const Math::Vec2& d, const Math::Vec2& q0,
                 const Math::Vec2& q1, ContactInfo* result);

// The rest of SphereCastEdge once the sweep's line crosses the edge's within the sweep,
// at t along the sweep and u along the edge.
bool FinishSphereCastEdge(IShape* shape, const CircleSweep& sweep, const Edge& edge, EdgeFace face, float t,
                          float u, ContactInfo* result);

// The swept circle against the edge's face side. Inline: the early outs are what most
// edges of a cast take.
inline bool SphereCastEdge(IShape* shape, const CircleSweep& sweep, const Edge& edge, EdgeFace face,
                           ContactInfo* result)
{
    // One-sided: a sweep moving away from the face passes through the edge.
    const float approach = sweep.d.Dot(edge.vector.RotatedPI2());
    if (face == EdgeFace::Left ? approach > 0.0f : approach < 0.0f)
        return false;
    float t = 0.0f;
    float u = 0.0f;
    if (!Math::IntersectLines2D(sweep.from, sweep.d, sweep.length, edge.start, edge.vector, edge.length, &t,
                                &u))
        return false;
    if (t < 0.0f || t > 1.0f)
        return false;
    return FinishSphereCastEdge(shape, sweep, edge, face, t, u, result);
}

} // namespace World2D
