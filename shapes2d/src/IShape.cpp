/*
 * Places a shape's static box in the world and keeps the axis-aligned dynamic box around it. A
 * move sets the position and axes, rebuilds the dynamic box, and only then tells the world, which
 * can so read the new box.
 */
#include "World2D/IShape.h"

#include "World2D/IWorld2D.h"

namespace World2D
{

IShape::IShape(void* userData) : m_UserData(userData) {}

void IShape::OnMoved()
{
    UpdateDynamicBBox();
    if (m_World)
        m_World->OnShapeMoved(this);
}

void IShape::SetWorld(IWorld2D* world)
{
    m_World = world;
}

void IShape::ClearWorld()
{
    m_World = nullptr;
}

void IShape::UpdateDynamicBBox()
{
    // Placing the sentinel corners would turn "nothing" into a box over everything.
    if (m_StaticBBox.IsEmpty())
    {
        SetDynamicBBox(Math::AABB2());
        return;
    }
    Math::Vec2 corners[4];
    PlaceStaticBoxCorners(corners);
    SetDynamicBBox(BoundsOf(corners));
}

void IShape::SetPosition(const Math::Vec2& position, const Math::Vec2& direction)
{
    m_Position = position;
    // direction is expected to be a unit vector; its length would scale the box.
    m_XAxis = direction;
    m_YAxis = direction.RotatedPI2();
    OnMoved();
}

void IShape::PlaceStaticBoxCorners(Math::Vec2 corners[4]) const
{
    const Math::Vec2& low = m_StaticBBox.min;
    const Math::Vec2& high = m_StaticBBox.max;
    const Math::Vec2 local[4] = {{low.x, low.y}, {high.x, low.y}, {high.x, high.y}, {low.x, high.y}};
    // With direction (0, 1) the axes are (0, 1) and (-1, 0), so local (2, 1) lands at the position
    // plus (-1, 2).
    for (int i = 0; i < 4; ++i)
        corners[i] = m_Position + m_XAxis * local[i].x + m_YAxis * local[i].y;
}

Math::AABB2 IShape::BoundsOf(const Math::Vec2 corners[4])
{
    Math::AABB2 box;
    for (int i = 0; i < 4; ++i)
        box.Extend(corners[i]);
    return box;
}

void IShape::SetDynamicBBox(const Math::AABB2& box)
{
    m_OldDynamicBBox = m_DynamicBBox;
    m_DynamicBBox = box;
}

} // namespace World2D
