/*
 * Ties one geometry and one ODE body together for a collision test, and answers the pair questions
 * from two flags.
 */
#include "TestObject.h"

namespace GameTest
{

TestObject::TestObject(Flatland::Geometry* geometry, float angle, dBodyID body)
    : m_Geometry(geometry), m_OwnGeometry(geometry), m_Body(body)
{
    if (body)
    {
        // The pose comes from the geometry and the angle, and the mass from the density its
        // surface already carries.
        Flatland::LinkBody(body, this);
        dMatrix3 rotation;
        dRFromAxisAndAngle(rotation, 0.0f, 0.0f, 1.0f, angle);
        const Math::Vec2 position = geometry ? geometry->GetPosition() : Math::Vec2();
        dBodySetPose(body, position.x, position.y, rotation);
        if (geometry)
            SetDensity(GetSurface().density);
    }
    if (geometry)
        SetPosition(geometry->GetPosition());
}

TestObject::~TestObject()
{
    if (m_Body)
        dBodyDestroy(m_Body);
    // SetGeometry may have pointed m_Geometry elsewhere, so the constructor's geometry is the one
    // deleted here.
    delete m_OwnGeometry;
}

void TestObject::SetDensity(float density)
{
    GetSurface().density = density;
    m_Geometry->ApplyDensity(m_Body, density);
}

bool TestObject::CanCollideWith(Flatland::Object*)
{
    return m_Collides;
}

bool TestObject::RespondsTo(Flatland::Object*)
{
    return m_Responds;
}

} // namespace GameTest
