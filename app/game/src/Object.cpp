/*
 * Keeps the collision geometry of an object and its physics body in step. SetPosition and SetAngle
 * write to both, while OnBodyMoved carries the pose of the body back to the geometry. The body may
 * sit at an offset from the geometry, which turns with the direction. A polygon's lines are cached
 * here, and the current geometry may be one of them.
 */
#include "Flatland/Object.h"

#include "Flatland/IWorld2DWrapper.h"
#include "System/Log.h"

#include <cmath>

namespace Flatland
{

namespace
{

// The body offset (ox, oy) in the frame of direction d.
Math::Vec2 TurnedOffset(const Math::Vec2& offset, const Math::Vec2& d)
{
    // Offset (2, 0) with direction (0, 1) becomes (0, 2).
    return {offset.x * d.x - offset.y * d.y, offset.x * d.y + offset.y * d.x};
}

} // namespace

Object::Object() = default;

void Object::SetPosition(const Math::Vec2& position)
{
    m_StartPosition = position;
    Geometry* geometry = GetGeometry();
    geometry->SetPosition(position);
    if (dBodyID body = GetBody())
    {
        const Math::Vec2 bodyPosition = position + TurnedOffset(m_BodyOffset, geometry->GetDirection());
        dBodySetPosition(body, bodyPosition.x, bodyPosition.y, 0.0f);
    }
}

void Object::SetAngle(float degrees)
{
    GetGeometry()->SetDirection(RotateVector(Math::Vec2(0.0f, 1.0f), degrees));
    if (dBodyID body = GetBody())
    {
        const double radiansPerDegree = std::atan(1.0) / 45.0;
        dMatrix3 rotation;
        dRFromAxisAndAngle(rotation, 0.0f, 0.0f, 1.0f, static_cast<dReal>(degrees * radiansPerDegree));
        dBodySetRotation(body, rotation);
    }
}

void Object::SetShape(World2D::IShape* shape)
{
    m_Shape = shape;
    DropCachedLines();
}

void Object::OnBodyMoved()
{
    dBodyID body = GetBody();
    const dReal* rotation = dBodyGetRotation(body);
    const dReal* position = dBodyGetPosition(body);
    // Elements 0 and 4 are the first column of the engine's matrix, with rows of four: where the
    // body's x axis points.
    const Math::Vec2 direction(rotation[0], rotation[4]);
    Geometry* geometry = GetGeometry();
    geometry->SetDirection(direction);
    geometry->SetPosition(Math::Vec2(position[0], position[1]) - TurnedOffset(m_BodyOffset, direction));
    geometry->UpdateBounds();
    if (!m_CachedLines.IsEmpty())
    {
        Tprintf("WARNING> moving a polygon\n");
        DropCachedLines();
    }
}

void Object::BuildCachedLines(IWorld2DWrapper& shapeWorld, World2D::IShape* shape)
{
    shapeWorld.BuildLines(shape, &m_CachedLines);
    // A shape without lines has nothing to collide; the geometry (perhaps a dropped line) stays in use.
    if (m_CachedLines.IsEmpty())
        return;
    SetGeometry(&m_CachedLines[0]);
    // The geometry may have been one of the dropped lines until the line above, so they can go
    // only now.
    m_DroppedLines.Reset();
}

void Object::UseCachedLine(std::uint32_t i)
{
    SetGeometry(&m_CachedLines[i]);
}

bool Object::IsCachedLine(const Geometry* geometry) const
{
    return geometry && (m_CachedLines.Contains(geometry) || m_DroppedLines.Contains(geometry));
}

void Object::DropCachedLines()
{
    // Moving an empty list over m_DroppedLines would destroy lines the geometry may still point
    // at.
    if (m_CachedLines.IsEmpty())
        return;
    m_DroppedLines = std::move(m_CachedLines);
}

void LinkBody(dBodyID body, Object* object)
{
    // The slot for the first geom carries the Object pointer instead of a geom, so read it through
    // GetLinkedObject.
    dBodySetFirstGeom(body, reinterpret_cast<dGeomID>(object));
}

Object* GetLinkedObject(dBodyID body)
{
    return reinterpret_cast<Object*>(dBodyGetFirstGeom(body));
}

} // namespace Flatland
