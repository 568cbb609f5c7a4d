// A node that plays one animation and raises events by name: the markers it passes and, at the end of each
// cycle, IAnimNode::EventAnimationEnd.
#pragma once

#include "Anim/IAnimNode.h"
#include "Msg/Message.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace Anim
{

class IAnimLeaf : public IAnimNode
{
public:
    // Each time the leaf raises `name`, a copy of `message` goes from the animation manager to `listener`,
    // `delay` milliseconds later.
    void AddEvent(System::EntityId listener, const Msg::Message& message, float delay,
                  const System::TString& name);

protected:
    IAnimLeaf() = default;
    // Queues the messages of the events registered under `name`.
    void RaiseEvent(const System::TString& name) const;

private:
    struct Registration
    {
        System::EntityId Listener;
        Msg::Message Message;
        float Delay;
        System::TString Name;
    };

    System::TVector<Registration> m_Events;
};

} // namespace Anim
