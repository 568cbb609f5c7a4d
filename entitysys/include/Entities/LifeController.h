// Releases its entity, with all its children, once the entity has lived "LifeTime" seconds since the
// controller was last attached. The release is asked again every step until the entity is gone.
#pragma once

#include "Entities/IController.h"

namespace Entities
{

class LifeController : public IController
{
    CF_DECLARE_CLASS(LifeController, IController, 0x30FD3212)
public:
    const float& GetLifeTime() const { return m_LifeTime; }
    void SetLifeTime(const float& seconds) { m_LifeTime = seconds; }
    // Seconds counted since the last attach.
    float GetAge() const { return m_Age; }

    void OnAttached(SceneEntity* entity) override;
    void Control(float dt) override;

private:
    float m_LifeTime = 0.0f;
    float m_Age = 0.0f;
};

} // namespace Entities
