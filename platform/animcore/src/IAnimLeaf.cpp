/*
 * Registrations are kept with a copy of their name, and raising a name queues each one that
 * matches, so delivery waits for the outermost Update to return.
 */
#include "Anim/IAnimLeaf.h"

#include "EventQueue.h"

namespace Anim
{

void IAnimLeaf::AddEvent(System::EntityId listener, const Msg::Message& message, float delay,
                         const System::TString& name)
{
    m_Events.push_back({listener, message, delay, name});
}

void IAnimLeaf::RaiseEvent(const System::TString& name) const
{
    for (const Registration& event : m_Events)
        if (event.Name == name)
            EventQueue::Push(event.Listener, event.Message, event.Delay);
}

} // namespace Anim
