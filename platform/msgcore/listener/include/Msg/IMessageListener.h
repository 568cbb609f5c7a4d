// Anything that receives messages: reflected objects, entities and managers.
// Header only, so that the system library's managers can derive from it without linking the message
// library; it names Msg::Message without needing its definition.
#pragma once

#include "System/EntityId.h"

namespace Msg
{

class Message;

class IMessageListener
{
public:
    virtual ~IMessageListener() = default;
    // `sender` is the id of the entity or manager that sent the message, 0 for none.
    virtual void ProcessMessage(System::EntityId sender, const Message& message) = 0;
};

} // namespace Msg
