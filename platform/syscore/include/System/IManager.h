// A process-wide manager. Managers register with the ManagersManager, which updates them every step and
// destroys them at shutdown; messages can be addressed to a manager by its id.
#pragma once

#include "Msg/IMessageListener.h"
#include "System/EntityId.h"

namespace System
{

class IManager : public Msg::IMessageListener
{
public:
    void ProcessMessage(EntityId, const Msg::Message&) override {}
    ~IManager() override = default;
    // `dt` is the step in milliseconds.
    virtual void Update(float /*dt*/) {}
    virtual void Clear() {}
    virtual const char* GetName() const = 0;
    virtual EntityId GetId() const = 0;
    // False keeps Update from being called.
    virtual bool NeedsUpdate() const { return true; }
};

} // namespace System
