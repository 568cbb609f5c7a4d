#include "World2D/Line.h"

#include "EdgeCasts.h"

namespace World2D
{

Line::Line(void* userData, const Math::Vec2& start, const Math::Vec2& end)
    : IShape(userData), m_Start(start), m_End(end), m_LineNormal(UnitLeftPerpendicular(end - start)),
      m_Edge(start, end)
{
    m_StartNormal = m_LineNormal;
    m_EndNormal = m_LineNormal;
    // Not sorted: for an end left of or below the start the box is inverted, and placing
    // its corners still bounds the segment.
    m_StaticBBox = Math::AABB2(Math::Vec2(0.0f, 0.0f), end - start);
    UpdateDynamicBBox();
}

bool Line::RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result)
{
    return RayCastEdge(this, from, d, m_Start, m_End, result);
}

bool Line::SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius, ContactInfo* result)
{
    return SphereCastEdge(this, CircleSweep(from, d, radius), m_Edge, EdgeFace::Left, result);
}

void Line::SetPointNormals(const Math::Vec2& previousNormal, const Math::Vec2& nextNormal)
{
    m_StartNormal = (m_LineNormal + previousNormal).Normalized();
    m_EndNormal = (m_LineNormal + nextNormal).Normalized();
}

} // namespace World2D
