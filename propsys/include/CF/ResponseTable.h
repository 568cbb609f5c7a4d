// Message dispatch tables. A class's response table maps a message type to a member
// handler; dispatch looks in the object's own class first, then in its bases, so a
// derived class hides or extends its bases' reactions. A class's event table gives its
// event ids readable labels. Both belong to the class descriptor.
#pragma once

#include "System/ClassId.h"
#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TString.h"

namespace Msg
{
class Message;
}

namespace CF
{

class IPropContainer;

// A handler may be a member of a derived class, converted with static_cast: the member
// pointer carries the adjustment to the object.
using MessageHandler = void (IPropContainer::*)(System::EntityId sender, const Msg::Message& message);

struct ResponseEntry
{
    MessageHandler Handler;
    System::TString Name;
};

// Message type (Msg::Message::GetType) -> handler.
using ResponseTable = System::TMap<unsigned, ResponseEntry>;
// Event id -> label.
using EventTable = System::TMap<unsigned, System::TString>;

// Dispatches `message` to the first handler found from class `classId` up to the root;
// nothing happens for class id 0, an unregistered class or an unhandled type.
void GenericProcessMessage(System::EntityId sender, const Msg::Message& message, System::ClassId classId,
                           IPropContainer* object);

} // namespace CF
