#include "World2D/Circle.h"

#include "World2D/ContactInfo.h"

#include <cmath>

namespace World2D
{

namespace
{

// Where a sweep from `from` along d first meets a circle of radius `reach` about
// centre, as the distance h along d's direction; false when it passes beside it or
// the centre lies behind the start or farther than length + limitRadius ahead.
bool FindEntry(const Math::Vec2& centre, float reach, float limitRadius, const Math::Vec2& from,
               const Math::Vec2& d, float length, float* entry)
{
    const Math::Vec2 rel = centre - from;
    const Math::Vec2 u = d / length;
    const float g = rel.Dot(u.RotatedPI2());
    if (std::fabs(g) > reach)
        return false;
    const float f = rel.Dot(u);
    if (f < 0.0f || f > length + limitRadius)
        return false;
    *entry = f - std::sqrt(reach * reach - g * g);
    return true;
}

// Only a strictly closer hit replaces the result.
bool ReportCloserHit(IShape* shape, const Math::Vec2& centre, const Math::Vec2& from, const Math::Vec2& d,
                     float t, ContactInfo* result)
{
    if (!(t < result->distance))
        return false;
    result->point = from + d * t;
    result->normal = (result->point - centre).Normalized();
    result->distance = t;
    result->shape = shape;
    return true;
}

} // namespace

Circle::Circle(void* userData, float radius) : IShape(userData), m_Radius(radius)
{
    m_StaticBBox = Math::AABB2(Math::Vec2(-radius, -radius), Math::Vec2(radius, radius));
    UpdateDynamicBBox();
}

bool Circle::RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result)
{
    const float length = d.Length();
    float entry = 0.0f;
    if (!(length > 0.0f) || !FindEntry(m_Position, m_Radius, m_Radius, from, d, length, &entry))
        return false;
    if (entry < 0.0f || entry > length)
        return false;
    return ReportCloserHit(this, m_Position, from, d, entry / length, result);
}

bool Circle::SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius, ContactInfo* result)
{
    const float length = d.Length();
    float entry = 0.0f;
    if (!(length > 0.0f) || !FindEntry(m_Position, radius + m_Radius, m_Radius, from, d, length, &entry))
        return false;
    // No lower bound: a sweep that starts overlapping reports a negative distance.
    if (entry > length - radius)
        return false;
    return ReportCloserHit(this, m_Position, from, d, entry / length, result);
}

} // namespace World2D
