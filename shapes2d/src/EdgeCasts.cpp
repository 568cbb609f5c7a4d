/*
 * Finds where a ray or a swept circle meets one straight edge, and writes the hit into the
 * caller's result when it beats the distance there. A ray is settled in one call; a sweep arrives
 * after the inline early outs have found its crossing.
 */
#include "EdgeCasts.h"

#include "Math/Intersection.h"
#include "World2D/ContactInfo.h"

#include <cmath>

namespace World2D
{

Math::Vec2 UnitLeftPerpendicular(const Math::Vec2& v)
{
    return v.RotatedPI2().Normalized();
}

bool RayCastEdge(IShape* shape, const Math::Vec2& from, const Math::Vec2& d, const Math::Vec2& q0,
                 const Math::Vec2& q1, ContactInfo* result)
{
    const Math::Vec2 e = q1 - q0;
    float t = 0.0f;
    float u = 0.0f;
    if (!Math::IntersectLines2D(from, d, q0, e, &t, &u))
        return false;
    // Negated as a whole so that a NaN t or u fails as well.
    if (!(t >= 0.0f && t <= 1.0f && t <= result->distance && u >= 0.0f && u <= 1.0f))
        return false;
    result->point = from + d * t;
    result->normal = UnitLeftPerpendicular(e);
    result->distance = t;
    result->shape = shape;
    return true;
}

// lengthSq is read from vector and length from lengthSq, so Edge must declare them in that order.
Edge::Edge(const Math::Vec2& q0, const Math::Vec2& q1)
    : start(q0), end(q1), vector(q1 - q0), lengthSq(vector.LengthSq()), length(std::sqrt(lengthSq))
{
}

CircleSweep::CircleSweep(const Math::Vec2& from, const Math::Vec2& d, float radius)
    : from(from), d(d), radius(radius), length(d.Length())
{
}

bool FinishSphereCastEdge(IShape* shape, const CircleSweep& sweep, const Edge& edge, EdgeFace face, float t,
                          float u, ContactInfo* result)
{
    const Math::Vec2& from = sweep.from;
    const float radius = sweep.radius;
    // The circle may overhang each end by its radius: radius 1 on an edge of length 4 accepts u
    // from -0.25 to 1.25.
    const float reach = radius / edge.length;
    if (u < -reach || u > reach + 1.0f)
        return false;

    // Between the ends, t 0.5 with radius 1 and a sweep of length 10 gives 0.5 - 0.1 * 0.9 = 0.41.
    float hit = 0.0f;
    if (u >= 0.0f && u <= 1.0f)
    {
        // Pulled back short of the crossing so that the circle stops before the edge.
        hit = t - (radius / sweep.length) * 0.9f;
    }
    else
    {
        const Math::Vec2& end = u < 0.0f ? edge.start : edge.end;
        const float underRoot = (radius * radius - (from - end).LengthSq()) / edge.lengthSq;
        if (underRoot < 0.0f)
            return false;
        hit = std::sqrt(underRoot);
    }
    if (!(hit < result->distance))
        return false;

    const Math::Vec2 normal = UnitLeftPerpendicular(edge.vector);
    result->point = from + sweep.d * hit;
    result->normal = face == EdgeFace::Left ? normal : -normal;
    result->distance = hit;
    result->shape = shape;
    return true;
}

} // namespace World2D
