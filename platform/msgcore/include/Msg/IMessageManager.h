// The post office: delivers messages to entities and managers by id, at once or after a delay. The
// entities library implements it; other libraries (animation events) post through it.
#pragma once

#include "System/EntityId.h"
#include "System/IManager.h"

namespace Msg
{

class Message;

class IMessageManager : public System::IManager
{
public:
    ~IMessageManager() override;

    // Sends `message` from `sender` to `receiver` (0: to every listener of the message's type). With a
    // delay of 0 it is delivered before the call returns, and destroyed afterwards when `deleteAfter` is
    // set; with any other delay (milliseconds) the queue takes ownership and delivers it when due, keeping
    // it for `timeToLive` more while the receiver cannot be found when `keep` is set. `extra` is kept with
    // a delayed message and not used.
    virtual void PostMessage(System::EntityId sender, System::EntityId receiver, const Message* message,
                             float delay, float extra, bool deleteAfter, float timeToLive, bool keep) = 0;
    // Ages the queued messages by `dt` milliseconds and delivers those that are due.
    virtual void Execute(float dt) = 0;
    // Delivers everything queued that can be delivered.
    virtual void Flush() = 0;
};

} // namespace Msg
