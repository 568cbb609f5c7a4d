/*
 * Releases the controlled entity through the manager once the time since attaching reaches
 * LifeTime.
 */
#include "Entities/LifeController.h"

#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"

namespace Entities
{

CF_IMPLEMENT_CLASS(LifeController, "LifeController", 1)

void LifeController::Describe(CF::ClassBuilder<LifeController>& c)
{
    c.Property<CF::PRT_Float>("LifeTime", &LifeController::GetLifeTime, &LifeController::SetLifeTime, 0.0f);
}

void LifeController::OnAttached(SceneEntity*)
{
    m_Age = 0.0f;
}

void LifeController::Control(float dt)
{
    SceneEntity* entity = GetControlled();
    if (!entity)
        return;
    m_Age += dt / 1000.0f;
    // LifeTime is in seconds and dt in milliseconds: 0.05 with steps of 16 ms is reached on the
    // fourth call, at 0.064. A LifeTime of 0 ends on the first call.
    if (m_LifeTime <= m_Age)
        EntitiesManager::Inst().Release(entity->GetId(), true);
}

} // namespace Entities
