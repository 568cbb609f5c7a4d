// Spins its entity around its placement at attach time at constant speeds about X, Y and Z, in degrees
// per 1/60 s. The angles run on across a new attach.
#pragma once

#include "Entities/IController.h"
#include "Math/Mat4.h"
#include "Math/Vec3.h"

namespace Entities
{

class RotationController : public IController
{
    CF_DECLARE_CLASS(RotationController, IController, 0x1210F6B9)
public:
    const float& GetSpeedX() const { return m_SpeedX; }
    void SetSpeedX(const float& speed) { m_SpeedX = speed; }
    const float& GetSpeedY() const { return m_SpeedY; }
    void SetSpeedY(const float& speed) { m_SpeedY = speed; }
    const float& GetSpeedZ() const { return m_SpeedZ; }
    void SetSpeedZ(const float& speed) { m_SpeedZ = speed; }
    // Radians about X, Y and Z.
    const Math::Vec3& GetAngles() const { return m_Angles; }

    // Takes the entity's transform as the rest placement.
    void OnAttached(SceneEntity* entity) override;
    void Control(float dt) override;

private:
    float m_SpeedX = 0.0f;
    float m_SpeedY = 0.0f;
    float m_SpeedZ = 0.0f;
    Math::Vec3 m_Angles{0.0f, 0.0f, 0.0f};
    Math::Mat4 m_Base;
};

} // namespace Entities
