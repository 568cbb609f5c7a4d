/*
 * Routes a message to the handler that the nearest class registers for its type, and finds event
 * labels by the same kind of search. A walk starts at a class descriptor from the factory and
 * climbs through base ids until an entry is found or the chain ends. The first match wins, so an
 * entry in a derived class hides a base's entry for the same key. A message without a handler is
 * dropped silently.
 */
#include "CF/ClassDescriptor.h"
#include "CF/ClassFactory.h"
#include "CF/IPropContainer.h"
#include "CF/ResponseTable.h"
#include "Msg/Message.h"

namespace CF
{

namespace
{

const ResponseEntry* FindResponse(const ClassDescriptor& desc, unsigned messageType)
{
    const ResponseTable* table = desc.GetResponseTable();
    if (!table)
        return nullptr;
    auto found = table->find(messageType);
    return found == table->end() ? nullptr : &found->second;
}

// Null ends the walks: a base id of 0 marks a class without a base.
const ClassDescriptor* BaseDescriptor(const ClassDescriptor& desc)
{
    return desc.GetBaseId() == 0 ? nullptr : ClassFactory::Inst().GetDescriptor(desc.GetBaseId());
}

} // namespace

// The walk starts at classId, not at the object's own class id, so passing a base's id skips
// handlers of more derived classes.
void GenericProcessMessage(System::EntityId sender, const Msg::Message& message, System::ClassId classId,
                           IPropContainer* object)
{
    if (classId == 0)
        return;
    for (const ClassDescriptor* desc = ClassFactory::Inst().GetDescriptor(classId); desc;
         desc = BaseDescriptor(*desc))
    {
        if (const ResponseEntry* response = FindResponse(*desc, message.GetType()))
        {
            (object->*response->Handler)(sender, message);
            return;
        }
    }
}

void IPropContainer::ProcessMessage(System::EntityId sender, const Msg::Message& message)
{
    if (const ClassDescriptor* desc = ClassFactory::Inst().GetDescriptor(GetClassId()))
        RecursProcessMessage(sender, message, desc);
}

void IPropContainer::RecursProcessMessage(System::EntityId sender, const Msg::Message& message,
                                          const ClassDescriptor* classDesc)
{
    if (const ResponseEntry* response = FindResponse(*classDesc, message.GetType()))
    {
        (this->*response->Handler)(sender, message);
        return;
    }
    if (const ClassDescriptor* base = BaseDescriptor(*classDesc))
        RecursProcessMessage(sender, message, base);
}

// The label points into the class's event table, so it must not be used after that table is gone.
const System::TString* IPropContainer::GetEventLabel(unsigned eventId) const
{
    const ClassDescriptor* desc = ClassFactory::Inst().GetDescriptor(GetClassId());
    return desc ? RecursGetEventLabel(eventId, desc) : nullptr;
}

const System::TString* IPropContainer::RecursGetEventLabel(unsigned eventId,
                                                           const ClassDescriptor* classDesc) const
{
    for (const ClassDescriptor* desc = classDesc; desc; desc = BaseDescriptor(*desc))
    {
        const EventTable* table = desc->GetEventTable();
        // A class without a table does not end the search; continue still steps to the base.
        if (!table)
            continue;
        auto found = table->find(eventId);
        if (found != table->end())
            return &found->second;
    }
    return nullptr;
}

} // namespace CF
