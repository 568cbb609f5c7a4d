/*
 * Tests a ray or swept circle against each edge of a closed outline, all sharing one result so
 * that the closest hit remains. The points are used as given, whatever the shape's position.
 */
#include "World2D/Polygon.h"

#include "EdgeCasts.h"

#include <cstddef>

namespace World2D
{

Polygon::Polygon(void* userData, const System::TVector<Math::Vec2>& points)
    : IShape(userData), m_Points(points)
{
    const size_t n = m_Points.size();
    m_LineNormals.resize(n);
    m_PointNormals.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        m_StaticBBox.Extend(m_Points[i]);
        m_LineNormals[i] = UnitLeftPerpendicular(m_Points[(i + 1) % n] - m_Points[i]);
    }
    // A second pass, since point i needs the normal of the edge before it: with n 4, point 0 takes
    // edges 3 and 0. Adding n first keeps the unsigned index from wrapping below zero.
    for (size_t i = 0; i < n; ++i)
        m_PointNormals[i] = (m_LineNormals[(i + n - 1) % n] + m_LineNormals[i]).Normalized();
    UpdateDynamicBBox();
}

bool Polygon::RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result)
{
    const size_t n = m_Points.size();
    bool hit = false;
    for (size_t i = 0; i < n; ++i)
        hit |= RayCastEdge(this, from, d, m_Points[i], m_Points[(i + 1) % n], result);
    return hit;
}

bool Polygon::SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius, ContactInfo* result)
{
    const size_t n = m_Points.size();
    const CircleSweep sweep(from, d, radius);
    bool hit = false;
    for (size_t i = 0; i < n; ++i)
        hit |= SphereCastEdge(this, sweep, Edge(m_Points[i], m_Points[(i + 1) % n]), EdgeFace::Left, result);
    return hit;
}

} // namespace World2D
