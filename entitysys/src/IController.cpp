/*
 * Holds what controllers have in common: the link to the controlled entity and the active flag,
 * with hooks called as either changes. Serialize is deliberately empty here, so this class writes
 * nothing itself.
 */
#include "Entities/IController.h"

namespace Entities
{

// Its own Serialize.
CF_IMPLEMENT_ABSTRACT_CLASS_CUSTOM(IController, "IController", 1)
CF_GENERATE_CONSTRUCTORS(IController)
CF_GENERATE_COPY_FROM(IController)

void IController::Serialize(CF::ISerializer*, CF::SerializeCallback*) {}

void IController::Describe(CF::ClassBuilder<IController>& c)
{
    c.Property<CF::PRT_Bool>("Active", &IController::GetActive, &IController::SetActive, true);
}

void IController::SetActive(const bool& active)
{
    const bool old = m_Active;
    m_Active = active;
    if (old == active)
        return;
    // The flag is already changed when a hook runs, and setting the same value again calls none.
    if (active)
        OnActivated();
    else
        OnDesactivated();
}

void IController::Attach(SceneEntity* entity, bool callOnAttached)
{
    // Set before the hooks, and cleared after them in Detach, so GetControlled works inside them.
    m_Controlled = entity;
    if (callOnAttached)
        OnAttached(entity);
    OnInitialized();
}

void IController::Detach(SceneEntity* entity)
{
    OnDetached(entity);
    OnDestructed();
    m_Controlled = nullptr;
}

} // namespace Entities
