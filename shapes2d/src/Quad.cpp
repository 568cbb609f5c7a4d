/*
 * Casts against the four edges of a turned box. They are rebuilt from the placed corners whenever
 * the dynamic box is updated, so a cast reads world-space edges without placing anything.
 */
#include "World2D/Quad.h"

#include "EdgeCasts.h"

namespace World2D
{

Quad::Quad(void* userData, const Math::Vec2& halfSize) : IShape(userData)
{
    m_StaticBBox = Math::AABB2(-halfSize, halfSize);
    // Inside this constructor the call runs Quad's own override, which fills the corners and edges
    // from the static box set above.
    UpdateDynamicBBox();
}

bool Quad::RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result)
{
    bool hit = false;
    for (int i = 0; i < 4; ++i)
        hit |= RayCastEdge(this, from, d, m_Corners[i], m_Corners[(i + 1) % 4], result);
    return hit;
}

bool Quad::SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius, ContactInfo* result)
{
    const CircleSweep sweep(from, d, radius);
    bool hit = false;
    for (const Edge& edge : m_Edges)
        hit |= SphereCastEdge(this, sweep, edge, EdgeFace::Right, result);
    return hit;
}

void Quad::UpdateDynamicBBox()
{
    PlaceStaticBoxCorners(m_Corners);
    SetDynamicBBox(BoundsOf(m_Corners));
    for (int i = 0; i < 4; ++i)
        m_Edges[i] = Edge(m_Corners[i], m_Corners[(i + 1) % 4]);
}

} // namespace World2D
