/*
 * Base behaviour of a world: its box about the origin, and the shape's link to it, which adding
 * sets and removing clears.
 */
#include "World2D/IWorld2D.h"

#include "World2D/IShape.h"

namespace World2D
{

Math::AABB2 IWorld2D::GetWorldAABB() const
{
    return Math::AABB2(Math::Vec2(-m_Width / 2.0f, -m_Height / 2.0f),
                       Math::Vec2(m_Width / 2.0f, m_Height / 2.0f));
}

void IWorld2D::AddShape(IShape* shape)
{
    shape->SetWorld(this);
}

void IWorld2D::RemoveShape(IShape* shape)
{
    shape->ClearWorld();
}

} // namespace World2D
