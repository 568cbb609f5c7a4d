// The post office of the game: delivers messages to entities and managers by id, at once or after a
// delay. Ids are resolved at delivery, first as a registered entity, then as a manager. A message sent to
// receiver 0 goes to every listener registered for its type.
//
// Ownership: a delayed message belongs to the queue from PostMessage on, whatever deleteAfter says.
// Main thread only; deliveries may post further messages.
#pragma once

#include "Msg/IMessageManager.h"
#include "System/EntityId.h"
#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TVector.h"

namespace Msg
{
class Message;
}

namespace Entities
{

struct MessageRecord
{
    System::EntityId Sender = 0;
    // 0: the listeners of the message's type.
    System::EntityId Receiver = 0;
    // Kept, never read.
    float Extra = 0.0f;
    // Milliseconds until the message is due.
    float Remaining = 0.0f;
    // Owned.
    Msg::Message* Message = nullptr;
    // How long past due a message kept for a missing receiver is retried.
    float TimeToLive = 0.0f;
    // Keep the record while no receiver is found.
    bool Keep = false;
};

class MessagesManager : public Msg::IMessageManager, public System::Singleton<MessagesManager>
{
public:
    static constexpr System::EntityId ManagerId = 0x991644B2;

    // Makes the manager and registers it with the managers registry on the first call.
    static MessagesManager& CreateInst() { return CreateInstance(); }
    // The manager; CreateInst must have run.
    static MessagesManager& Inst() { return ExistingInstance(); }

    ~MessagesManager() override;
    // Destroys every queued message; the listeners stay.
    void Clear() override;
    const char* GetName() const override { return "MessagesManager"; }
    System::EntityId GetId() const override { return ManagerId; }
    bool NeedsUpdate() const override { return false; }

    // delay 0: delivered before the call returns (and destroyed afterwards with deleteAfter); any other
    // delay (milliseconds): queued, and owned by the queue. message must not be null.
    void PostMessage(System::EntityId sender, System::EntityId receiver, const Msg::Message* message,
                     float delay, float extra, bool deleteAfter, float timeToLive, bool keep) override;
    // Ages the queued messages by dtMs and delivers those that are due. A call made from inside a
    // delivery does nothing: the running one goes on.
    void Execute(float dtMs) override;
    // Execute with the largest float.
    void Flush() override;

    // Appends the id to the receivers of messages of that type sent to receiver 0.
    void RegisterListenerForMessageType(System::EntityId id, unsigned type);
    // Removes its first occurrence.
    void RemoveListenerForMessageType(System::EntityId id, unsigned type);

    const System::TVector<MessageRecord>& GetRecords() const { return m_Records; }
    const System::TVector<MessageRecord>& GetLateRecords() const { return m_LateRecords; }

private:
    friend class System::Singleton<MessagesManager>;
    MessagesManager() = default;

    // The registered entity with the id, else the manager with the id, else null.
    Msg::IMessageListener* GetTarget(System::EntityId id) const;
    // True when at least one receiver got the message.
    bool Deliver(System::EntityId sender, System::EntityId receiver, const Msg::Message& message);
    // The most recently posted first; returns whether the vector held any record.
    bool ProcessRecords(System::TVector<MessageRecord>& records, float dtMs);

    System::TVector<MessageRecord> m_Records;
    System::TVector<MessageRecord> m_LateRecords;
    bool m_Executing = false;
    System::TMap<unsigned, System::TVector<System::EntityId>> m_Listeners;
    // While a queued message is being delivered: Clear leaves it to the walk that delivers it.
    const Msg::Message* m_Delivering = nullptr;
    bool m_DeliveringCleared = false;
    bool m_Processing = false;
};

} // namespace Entities
