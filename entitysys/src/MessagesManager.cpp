/*
 * Delivers messages to entities and managers, at once or after a delay. PostMessage calls Deliver
 * directly for a zero delay and otherwise queues a record, which Execute counts down and delivers
 * when due. Two queues and a few flags let handlers post messages, clear the queue or call Execute
 * while a delivery is running. The manager owns queued messages and deletes them when their record
 * goes.
 */
#include "Entities/MessagesManager.h"

#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "Msg/Message.h"
#include "System/ManagersManager.h"

#include <algorithm>
#include <cfloat>

namespace Entities
{

MessagesManager::~MessagesManager()
{
    Clear();
}

void MessagesManager::Clear()
{
    for (System::TVector<MessageRecord>* records : {&m_Records, &m_LateRecords})
    {
        for (MessageRecord& record : *records)
        {
            // The handler now running still uses this message, so it is not deleted here; the flag
            // leaves that to ProcessRecords.
            if (record.Message == m_Delivering)
                m_DeliveringCleared = true;
            else
                delete record.Message;
        }
        records->clear();
    }
}

Msg::IMessageListener* MessagesManager::GetTarget(System::EntityId id) const
{
    // An entity is looked for first, then a manager with the same id. The entities manager may not
    // exist, in which case that step is skipped.
    if (EntitiesManager::IsAlive())
    {
        if (SceneEntity* entity = EntitiesManager::Inst().QueryEntity(id))
            return entity;
    }
    return System::ManagersManager::Inst().GetManager(id);
}

bool MessagesManager::Deliver(System::EntityId sender, System::EntityId receiver, const Msg::Message& message)
{
    // A receiver of 0 means everyone listening for the message's type. The result tells whether at
    // least one target was found.
    if (receiver != 0)
    {
        Msg::IMessageListener* target = GetTarget(receiver);
        if (target)
            target->ProcessMessage(sender, message);
        return target != nullptr;
    }
    // A copy: a listener's handler may register or remove listeners.
    const System::TVector<System::EntityId> listeners = m_Listeners[message.GetType()];
    bool delivered = false;
    for (System::EntityId id : listeners)
    {
        if (Msg::IMessageListener* target = GetTarget(id))
        {
            target->ProcessMessage(sender, message);
            delivered = true;
        }
    }
    return delivered;
}

void MessagesManager::PostMessage(System::EntityId sender, System::EntityId receiver,
                                  const Msg::Message* message, float delay, float extra, bool deleteAfter,
                                  float timeToLive, bool keep)
{
    if (!message)
        return;
    // Delivered before this call returns. Here deleteAfter decides who deletes the message; a
    // queued one is deleted by the manager in either case.
    if (delay == 0.0f)
    {
        Deliver(sender, receiver, *message);
        if (deleteAfter)
            delete message;
        return;
    }
    // While m_Records is being walked, new records go to m_LateRecords, so the walked vector is
    // not moved by a handler's post. During the walk of the late ones, posts go to m_Records.
    MessageRecord record;
    record.Sender = sender;
    record.Receiver = receiver;
    record.Extra = extra;
    record.Remaining = delay;
    record.Message = const_cast<Msg::Message*>(message);
    record.TimeToLive = timeToLive;
    record.Keep = keep;
    (m_Executing ? m_LateRecords : m_Records).push_back(record);
}

bool MessagesManager::ProcessRecords(System::TVector<MessageRecord>& records, float dtMs)
{
    const bool hadRecords = !records.empty();
    // Walks backwards, so erasing a record moves only those already visited. Of several records
    // due in one pass, the one queued last is therefore delivered first.
    for (std::size_t i = records.size(); i > 0;)
    {
        --i;
        records[i].Remaining -= dtMs;
        // A copy, because a handler that clears the queue destroys the stored record during
        // delivery.
        const MessageRecord record = records[i];
        bool remove = false;
        if (!(record.Remaining > 0.0f))
        {
            m_Delivering = record.Message;
            const bool delivered = Deliver(record.Sender, record.Receiver, *record.Message);
            m_Delivering = nullptr;
            if (m_DeliveringCleared)
            {
                // A handler cleared the queue: the record is gone, its message is this walk's to destroy.
                m_DeliveringCleared = false;
                delete record.Message;
                return hadRecords;
            }
            // A record that found no target stays for another try only when Keep is set.
            remove = delivered || !record.Keep;
        }
        // The remaining time goes on below zero as the age since falling due. With a delay of 50,
        // a time to live of 100 and steps of 20, a kept record is first tried at -10 and dropped
        // at -110.
        if (!(record.Remaining > -record.TimeToLive))
            remove = true;
        if (remove)
        {
            delete record.Message;
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return hadRecords;
}

void MessagesManager::Execute(float dtMs)
{
    // A handler that calls Execute or Flush returns at once, as the queues are already being
    // walked.
    if (m_Processing)
        return;
    m_Processing = true;
    m_Executing = true;
    ProcessRecords(m_Records, dtMs);
    m_Executing = false;
    // Late records lose the same step in the same call: one posted with a delay of 10 during a
    // step of 16 is delivered here already.
    ProcessRecords(m_LateRecords, dtMs);
    m_Processing = false;
}

void MessagesManager::Flush()
{
    // A step this large brings any finite delay down to zero or below, so the records queued now
    // fall due.
    Execute(FLT_MAX);
}

void MessagesManager::RegisterListenerForMessageType(System::EntityId id, unsigned type)
{
    m_Listeners[type].push_back(id);
}

void MessagesManager::RemoveListenerForMessageType(System::EntityId id, unsigned type)
{
    auto found = m_Listeners.find(type);
    if (found == m_Listeners.end())
        return;
    // Removes one registration only. An id registered twice for a type gets each broadcast twice
    // and needs two removals.
    auto position = std::find(found->second.begin(), found->second.end(), id);
    if (position != found->second.end())
        found->second.erase(position);
}

} // namespace Entities
