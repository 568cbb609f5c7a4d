// Drives its entity from the numeric keypad: 8 and 2 move along the heading's Z, 6 and 4 along X, 3 and
// 1 along Y, 7 and 9 turn about Y and 5 puts the entity back where it was at attach time. With "Inertia"
// the velocity carries on from step to step and dies away by 2 per cent a step on axes whose keys rest.
//
// Rule of use: the key bytes enter the sums as the keyboard stores them (0x80 while held).
#pragma once

#include "Entities/IController.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"

namespace Entities
{

class GenericEntityController : public IController
{
    CF_DECLARE_CLASS(GenericEntityController, IController, 0xD42BF16E)
public:
    const int& GetInertia() const { return m_Inertia; }
    void SetInertia(const int& inertia) { m_Inertia = inertia; }
    // Radians about Y.
    float GetYaw() const { return m_Yaw; }
    // The displacement per step in the heading's frame.
    const Math::Vec3& GetVelocity() const { return m_Velocity; }

    // Takes the entity's transform as the reset target and its axes' lengths as the kept scale.
    void OnAttached(SceneEntity* entity) override;
    void Control(float dt) override;

private:
    int m_Inertia = 0;
    Math::Mat4 m_Base;
    Math::Mat4 m_Scale;
    float m_Yaw = 0.0f;
    Math::Vec3 m_Velocity{0.0f, 0.0f, 0.0f};
};

} // namespace Entities
