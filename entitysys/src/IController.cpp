#include "Entities/IController.h"

namespace Entities
{

CF_IMPLEMENT_ABSTRACT_CLASS(IControllerCore, "IController", 1)

void IControllerCore::Describe(CF::ClassBuilder<IControllerCore>& c)
{
    c.Property<CF::PRT_Bool>("Active", &IControllerCore::GetActive, &IControllerCore::SetActive, true);
}

void IControllerCore::SetActive(const bool& active)
{
    const bool old = m_Active;
    m_Active = active;
    if (old == active)
        return;
    if (active)
        OnActivated();
    else
        OnDesactivated();
}

void IControllerCore::Attach(SceneEntity* entity, bool callOnAttached)
{
    m_Controlled = entity;
    if (callOnAttached)
        OnAttached(entity);
    OnInitialized();
}

void IControllerCore::Detach(SceneEntity* entity)
{
    OnDetached(entity);
    OnDestructed();
    m_Controlled = nullptr;
}

} // namespace Entities
