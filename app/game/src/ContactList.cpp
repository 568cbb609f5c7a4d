/*
 * Collects the contact points between two objects and turns them into ODE contact joints.
 * AddContact fills a fixed array, Resolve writes the pair's combined surface values and runs the
 * objects' callbacks, and CreateJoints hands the contacts to ODE. Joints rely on the surface
 * values that Resolve(true) writes, so it has to run before CreateJoints.
 */
#include "Flatland/ContactList.h"

#include "Flatland/Object.h"

#include <utility>

namespace Flatland
{

namespace
{

float CombinedFriction(const Surface& a, const Surface& b)
{
    // Without a shared mask bit the pair slides freely, even when one friction is infinite: masks
    // 1 and 2 give 0, masks 3 and 2 go on.
    if ((a.frictionMask & b.frictionMask) == 0)
        return 0.0f;
    // Infinity is settled before the product, since infinity times 0 is not a number. Finite
    // values multiply: 0.5 and 0.8 give 0.4.
    if (a.friction == dInfinity || b.friction == dInfinity)
        return dInfinity;
    return a.friction * b.friction;
}

} // namespace

ContactList::ContactList()
{
    // AddContact writes x and y alone, so z is zeroed once here and stays 0 for the flat world.
    for (dContact& contact : m_Contacts)
    {
        contact.geom.pos[2] = 0.0f;
        contact.geom.normal[2] = 0.0f;
    }
    Reset(nullptr, nullptr);
}

void ContactList::AddContact(const Math::Vec2& position, const Math::Vec2& normal, float depth)
{
    // Contacts beyond Capacity are dropped silently.
    if (m_Count >= Capacity)
        return;
    dContactGeom& geom = m_Contacts[m_Count].geom;
    const Math::Vec2 n = m_Swapped ? -normal : normal;
    geom.pos[0] = position.x;
    geom.pos[1] = position.y;
    geom.normal[0] = n.x;
    geom.normal[1] = n.y;
    geom.depth = depth;
    ++m_Count;
}

void ContactList::Resolve(bool respond)
{
    if (respond)
    {
        const Surface& a = m_First->GetSurface();
        const Surface& b = m_Second->GetSurface();
        const float mu = CombinedFriction(a, b);
        for (std::int32_t i = 0; i < m_Count; ++i)
        {
            dContact& contact = m_Contacts[i];
            contact.surface.mode = dContactBounce;
            contact.surface.mu = mu;
            contact.surface.bounce = (a.bounce + b.bounce) * 0.5f;
            contact.surface.bounce_vel = (a.bounceVelocity + b.bounceVelocity) * 0.5f;
            contact.geom.g1 = reinterpret_cast<dGeomID>(m_First);
            contact.geom.g2 = reinterpret_cast<dGeomID>(m_Second);
        }
    }
    if (m_Count <= 0)
        return;
    if (ContactCallback callback = m_First->GetSurface().contactCallback)
        callback(this, respond, 0);
    if (ContactCallback callback = m_Second->GetSurface().contactCallback)
    {
        // The second object's callback sees itself as the first of the pair; swapping back
        // restores the order CreateJoints relies on.
        std::swap(m_First, m_Second);
        callback(this, respond, 1);
        std::swap(m_First, m_Second);
    }
}

void ContactList::CreateJoints(dWorldID world, dJointGroupID group)
{
    // Making joints moves no body: the pair's bodies are asked once.
    dBodyID first = m_First->GetBody();
    dBodyID second = m_Second->GetBody();
    for (std::int32_t i = 0; i < m_Count; ++i)
    {
        dJointID joint = dJointCreateContact(world, group, &m_Contacts[i]);
        dJointAttach(joint, first, second);
    }
}

Math::Vec2 ContactList::GetPosition(std::int32_t i) const
{
    return {m_Contacts[i].geom.pos[0], m_Contacts[i].geom.pos[1]};
}

Math::Vec2 ContactList::GetNormal(std::int32_t i) const
{
    return {m_Contacts[i].geom.normal[0], m_Contacts[i].geom.normal[1]};
}

} // namespace Flatland
