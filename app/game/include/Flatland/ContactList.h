// The contacts of the pair being collided, as engine contact records. Normals point from the second object
// towards the first; while the swapped flag is set (a collider called with the pair the other way round),
// AddContact negates the normals it is given so that this stays true.
#pragma once

#include "Math/Vec2.h"

#include <ode/ode.h>

#include <cstdint>

namespace Flatland
{

class Object;

class ContactList
{
public:
    static constexpr std::int32_t Capacity = 64;

    ContactList();

    // Empties the list for a new pair; not swapped.
    void Reset(Object* first, Object* second)
    {
        m_First = first;
        m_Second = second;
        m_Count = 0;
        m_Swapped = false;
    }
    // Appends a contact at (x, y, 0); a full list takes no more.
    void AddContact(const Math::Vec2& position, const Math::Vec2& normal, float depth);
    // With respond, fills the surface of every contact from the two objects; then, when there is any
    // contact, tells the first object's contact callback (side 0) and the second's (side 1, with first and
    // second exchanged for the call, the normals unchanged).
    void Resolve(bool respond);
    // One contact joint per contact in the group, attached to the two objects' bodies.
    void CreateJoints(dWorldID world, dJointGroupID group);

    Object* GetFirst() const { return m_First; }
    Object* GetSecond() const { return m_Second; }
    std::int32_t GetCount() const { return m_Count; }
    const dContact& GetContact(std::int32_t i) const { return m_Contacts[i]; }
    Math::Vec2 GetPosition(std::int32_t i) const;
    Math::Vec2 GetNormal(std::int32_t i) const;
    float GetDepth(std::int32_t i) const { return m_Contacts[i].geom.depth; }
    bool IsSwapped() const { return m_Swapped; }
    void ToggleSwapped() { m_Swapped = !m_Swapped; }

private:
    Object* m_First = nullptr;
    Object* m_Second = nullptr;
    dContact m_Contacts[Capacity] = {};
    std::int32_t m_Count = 0;
    bool m_Swapped = false;
};

} // namespace Flatland
