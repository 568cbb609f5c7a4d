// The base of every controller: a reflected object that one scene entity owns in its ordered controller
// list and asks, once per update step, to act on it (Control). A controller carries its configuration as
// properties, so it is created by class, name or template and stored inside its entity's record.
//
// A controller can be attached more than once (when added, and again when its entity registers):
// Attach and OnAttached reset state rather than accumulate it.
#pragma once

#include "Entities/IBaseEntity.h"
#include "System/EntityId.h"

namespace Msg
{
class Message;
}

namespace Entities
{

class SceneEntity;

class IController : public IBaseEntity
{
    CF_DECLARE_ABSTRACT_CLASS(IController, IBaseEntity, 0xFD65ACA8)
public:
    const bool& GetActive() const { return m_Active; }
    // Calls OnActivated or OnDesactivated when the value changes. An inactive controller gets no Control.
    void SetActive(const bool& active);

    // Serialize (declared by the pattern) writes nothing and stops the chain: a controller writes exactly
    // its concrete class's own properties ("Active" not among them).
    void OnInitialized() override {}
    void OnCopied(const CF::IPropContainer& /*source*/) override {}

    // Stores the entity (not owned), then OnAttached when asked, then OnInitialized.
    virtual void Attach(SceneEntity* entity, bool callOnAttached);
    // OnDetached, OnDestructed, then forgets the entity.
    virtual void Detach(SceneEntity* entity);
    // One update step of `dtMs` milliseconds.
    virtual void Control(float /*dtMs*/) {}
    // The entity the controller is attached to; null when detached.
    virtual SceneEntity* GetControlled() const { return m_Controlled; }
    virtual void OnTrigger(System::EntityId /*sender*/, const Msg::Message& /*message*/) {}
    virtual bool PersistsCutscene() const { return false; }
    virtual void OnAttached(SceneEntity* /*entity*/) {}
    virtual void OnDetached(SceneEntity* /*entity*/) {}

private:
    SceneEntity* m_Controlled = nullptr;
    bool m_Active = true;
};

} // namespace Entities
