/*
 * Groups children into one shape: its static box is the union of theirs, and a cast passes the
 * same result to each child in turn, so that each competes with the hits before it.
 */
#include "World2D/Composite.h"

namespace World2D
{

Composite::Composite(void* userData, const ShapeList& children) : IShape(userData), m_Children(children)
{
    for (IShape* child : m_Children)
        m_StaticBBox.Extend(child->GetStaticBBox());
    UpdateDynamicBBox();
}

Composite::~Composite()
{
    // The composite owns its children, so none may be deleted elsewhere.
    for (IShape* child : m_Children)
        delete child;
}

bool Composite::RayCast(const Math::Vec2& from, const Math::Vec2& d, ContactInfo* result)
{
    bool hit = false;
    for (IShape* child : m_Children)
        hit |= child->RayCast(from, d, result);
    return hit;
}

bool Composite::SphereCast(const Math::Vec2& from, const Math::Vec2& d, float radius, ContactInfo* result)
{
    bool hit = false;
    for (IShape* child : m_Children)
        hit |= child->SphereCast(from, d, radius, result);
    return hit;
}

} // namespace World2D
