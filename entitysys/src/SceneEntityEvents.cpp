/*
 * Carries messages from an entity to its own handlers, its controllers, and the entities and
 * listeners registered for its events. Links between entities are noted at both ends: a sender
 * lists its receivers and a receiver its senders, and update-order dependencies have a matching
 * list of dependents. Clear follows these notes to take the entity out of the others' tables
 * before it goes. Tables are created at the first registration, so a null table means nobody has
 * registered.
 */
#include "CF/ClassDescriptor.h"
#include "CF/ClassFactory.h"
#include "CF/ResponseTable.h"
#include "Entities/EntitiesManager.h"
#include "Entities/IController.h"
#include "Entities/MessagesManager.h"
#include "Entities/SceneEntity.h"
#include "Msg/Message.h"

#include <algorithm>
#include <cfloat>

namespace Entities
{

namespace
{

// Events reach entity receivers at once, through the messages manager, which resolves the id.
void PostEvent(System::EntityId sender, System::EntityId receiver, const Msg::Message& message)
{
    MessagesManager::Inst().PostMessage(sender, receiver, &message, 0.0f, 0.0f, false, FLT_MAX, false);
}

// Looks only among the entries of one event id, since the tables may hold several entries per id.
template <typename Table, typename Value>
bool HasEntry(const Table& table, unsigned eventId, const Value& value)
{
    auto range = table.equal_range(eventId);
    return std::any_of(range.first, range.second, [&](const auto& entry) { return entry.second == value; });
}

// Continues from the iterator that erase returns, because the erased one can no longer be
// advanced.
template <typename Table, typename Predicate> void EraseEntries(Table& table, Predicate matches)
{
    for (auto it = table.begin(); it != table.end();)
        it = matches(*it) ? table.erase(it) : std::next(it);
}

// Removes at most one match and keeps the order of the rest; a value that isn't there changes
// nothing.
template <typename Vector, typename Value> void EraseFirst(Vector& vector, const Value& value)
{
    auto found = std::find(vector.begin(), vector.end(), value);
    if (found != vector.end())
        vector.erase(found);
}

} // namespace

// ---- messages and controllers

void SceneEntity::ProcessMessage(System::EntityId sender, const Msg::Message& message)
{
    // The entity's own handlers come first and can veto the message, which keeps it from the
    // controllers. In EmitEvent, a veto doesn't stop the receivers and listeners.
    CF::GenericProcessMessage(sender, message, GetClassId(), this);
    if (!message.IsVeto())
        BroadcastControllers(sender, message);
}

void SceneEntity::BroadcastControllers(System::EntityId sender, const Msg::Message& message)
{
    // By index: a handler may add a controller.
    for (std::size_t i = 0; i < m_Controllers.GetSize(); ++i)
    {
        // The array is fetched again for each use, as an added controller may move its storage.
        // Slots can be null, because AddController accepts null.
        if (GetControllers()[i])
            GetControllers()[i]->ProcessMessage(sender, message);
    }
}

// The entity takes ownership: Clear deletes whatever is still in the array. Without attach, the
// controller is only stored, and ContainerChanged attaches it when the entity enters a container.
void SceneEntity::AddController(IController* controller, bool attach)
{
    m_Controllers.Append(controller);
    if (attach && controller)
        controller->Attach(this, true);
}

// Takes off the controller added last and hands ownership to the caller. Null is returned for an
// empty array and also for an empty last slot, which is removed all the same.
IController* SceneEntity::RemoveController()
{
    const unsigned count = m_Controllers.GetSize();
    if (count == 0)
        return nullptr;
    if (IController* controller = GetControllers().back())
        controller->Detach(this);
    return m_Controllers.Release(count - 1);
}

IController* SceneEntity::RemoveController(System::ClassId id)
{
    const System::TVector<IController*>& controllers = GetControllers();
    for (unsigned index = 0; index < controllers.size(); ++index)
    {
        IController* controller = controllers[index];
        // Only the exact class matches, not classes derived from it, unlike in QueryInterface. The
        // first match wins.
        if (controller && controller->GetClassId() == id)
        {
            controller->Detach(this);
            // Returns at once, as the release changes the array the loop is reading.
            return m_Controllers.Release(index);
        }
    }
    return nullptr;
}

void SceneEntity::PopAndDeleteController()
{
    if (IController* controller = RemoveController())
        delete controller;
}

unsigned SceneEntity::GetNumControllers() const
{
    return m_Controllers.GetSize();
}

// Asks the entity itself first, then its controllers in order, so the entity wins if both fit.
void* SceneEntity::QueryInterface(System::ClassId id)
{
    const CF::ClassFactory& factory = CF::ClassFactory::Inst();
    // The pointer is converted to IPropContainer before it becomes void*, so a caller must cast it
    // back to that same type; another base may lie at a different address.
    if (factory.InheritsFrom(GetClassId(), id))
        return static_cast<CF::IPropContainer*>(this);
    for (IController* controller : GetControllers())
    {
        if (controller && factory.InheritsFrom(controller->GetClassId(), id))
            return static_cast<CF::IPropContainer*>(controller);
    }
    return nullptr;
}

// ---- events

void SceneEntity::EmitEvent(unsigned eventId, float value)
{
    Msg::Message message(eventId);
    message.SetFloatData(value);
    // The label travels with the message only if the event has one.
    if (const System::TString* label = GetEventLabel(eventId))
    {
        message.SetStringData(*label);
        message.SetScriptLabel(*label);
    }
    // The entity's own handlers and controllers see the message marked as an event; the mark is
    // taken off before it goes to others.
    message.SetEvent(true);
    EmitEvent(message, true);
}

void SceneEntity::EmitEvent(unsigned eventId, int value)
{
    Msg::Message message(eventId);
    message.SetIntData(value);
    if (const System::TString* label = GetEventLabel(eventId))
    {
        message.SetStringData(*label);
        message.SetScriptLabel(*label);
    }
    message.SetEvent(true);
    EmitEvent(message, true);
}

// Delivers in a fixed order: own handlers and controllers, OnEventSent, receiver entities, then
// listeners. The caller's message is changed on the way, as its event mark is cleared once there
// is a table to serve.
void SceneEntity::EmitEvent(Msg::Message& message, bool)
{
    ProcessMessage(m_Id, message);
    OnEventSent(message);
    const unsigned type = message.GetType();
    if (m_EventReceivers)
    {
        message.SetEvent(false);
        // The ids are taken first: a receiver's handler may change the registrations.
        System::TVector<System::EntityId> receivers;
        auto range = m_EventReceivers->equal_range(type);
        for (auto it = range.first; it != range.second; ++it)
            receivers.push_back(it->second);
        for (System::EntityId receiver : receivers)
            PostEvent(m_Id, receiver, message);
    }
    if (m_EventListeners)
    {
        message.SetEvent(false);
        System::TVector<Msg::IMessageListener*> listeners;
        auto range = m_EventListeners->equal_range(type);
        for (auto it = range.first; it != range.second; ++it)
            listeners.push_back(it->second);
        // Listeners are raw pointers, so each is looked up again before its call. If L1
        // unregisters L2, L2 is skipped; one registered during the loop waits for the next event.
        for (Msg::IMessageListener* listener : listeners)
        {
            // A listener unregistered by an earlier one may be gone already.
            if (m_EventListeners && HasEntry(*m_EventListeners, type, listener))
                listener->ProcessMessage(m_Id, message);
        }
    }
}

void SceneEntity::EmitEvent(const Msg::Message& message, const Math::Vec3& centre, float radius,
                            System::ClassId classId, System::ClassId interfaceId) const
{
    EntitiesManager::EntityMap found;
    // The query takes the squared radius, so 5 is passed as 25. Registrations play no part here:
    // every entity found except this one gets the message.
    EntitiesManager::Inst().QueryEntities(found, classId, interfaceId, radius * radius, centre);
    for (const auto& entry : found)
    {
        if (entry.second != this)
            PostEvent(m_Id, entry.first, message);
    }
}

// Registering the same pair twice has no effect. The listener isn't owned and must unregister
// before it is destroyed, or the table keeps a dangling pointer.
void SceneEntity::RegisterEvent(unsigned eventId, Msg::IMessageListener* listener)
{
    if (!m_EventListeners)
        m_EventListeners = std::make_unique<ListenerTable>();
    if (!HasEntry(*m_EventListeners, eventId, listener))
        m_EventListeners->emplace(eventId, listener);
}

void SceneEntity::RegisterEvent(unsigned eventId, System::EntityId receiver)
{
    if (!m_EventReceivers)
        m_EventReceivers = std::make_unique<ReceiverTable>();
    // Keeps delivery to one message per event, however often the receiver registers.
    if (HasEntry(*m_EventReceivers, eventId, receiver))
        return;
    // A receiver not registered yet cannot note its sender; the event still reaches it once it is.
    if (SceneEntity* entity = EntitiesManager::Inst().QueryEntity(receiver))
        entity->RegisterEventSender(m_Id);
    m_EventReceivers->emplace(eventId, receiver);
}

// Searches from the entity's own class up through its base classes, so the most derived match is
// found first. An unknown label gives 0.
unsigned SceneEntity::GetEventId(const System::TString& label)
{
    for (const CF::ClassDescriptor* desc = GetClassDescriptor(); desc; desc = desc->GetParentDesc())
    {
        if (const CF::EventTable* events = desc->GetEventTable())
        {
            for (const auto& entry : *events)
            {
                if (entry.second == label)
                    return entry.first;
            }
        }
    }
    return 0;
}

void SceneEntity::UnregisterEvents(unsigned eventId, Msg::IMessageListener* listener)
{
    if (m_EventListeners)
        EraseEntries(*m_EventListeners,
                     [&](const auto& entry) { return entry.first == eventId && entry.second == listener; });
}

void SceneEntity::UnregisterEvents(Msg::IMessageListener* listener)
{
    if (m_EventListeners)
        EraseEntries(*m_EventListeners, [&](const auto& entry) { return entry.second == listener; });
}

// Ends one event for the receiver. Its note of this sender stays, since other event ids may still
// link the two.
void SceneEntity::UnregisterEvents(unsigned eventId, System::EntityId receiver)
{
    if (m_EventReceivers)
        EraseEntries(*m_EventReceivers,
                     [&](const auto& entry) { return entry.first == eventId && entry.second == receiver; });
}

// Ends all events for the receiver. A receiver being cleared calls this on each of its senders.
void SceneEntity::UnregisterEvents(System::EntityId receiver)
{
    if (m_EventReceivers)
        EraseEntries(*m_EventReceivers, [&](const auto& entry) { return entry.second == receiver; });
}

void SceneEntity::RegisterEventSender(System::EntityId sender)
{
    if (!m_EventSenders)
        m_EventSenders = std::make_unique<System::TVector<System::EntityId>>();
    // One note per sender is enough: three events sent to the same receiver make three table
    // entries but a single note here.
    if (std::find(m_EventSenders->begin(), m_EventSenders->end(), sender) == m_EventSenders->end())
        m_EventSenders->push_back(sender);
}

void SceneEntity::UnregisterEventSender(System::EntityId sender)
{
    if (m_EventSenders)
        EraseFirst(*m_EventSenders, sender);
}

// Empties this entity's side only. Clear is the one that also tells the entities at the other end.
void SceneEntity::DropEventTables()
{
    m_EventReceivers.reset();
    m_EventSenders.reset();
    m_EventListeners.reset();
}

// ---- precedency

void SceneEntity::AddPrecedencyDependency(System::EntityId other)
{
    SceneEntity* entity = EntitiesManager::Inst().QueryEntity(other);
    // The other entity must already be known to the manager, as the link is written on both sides:
    // a pointer here and this entity's id there. RecursUpdate updates the dependencies of a scene
    // root before the root itself.
    if (!entity)
        return;
    m_PrecedencyDependencies.emplace(other, entity);
    entity->m_PrecedencyDependents.push_back(m_Id);
}

void SceneEntity::RemovePrecedencyDependency(System::EntityId other)
{
    if (m_PrecedencyDependencies.erase(other) == 0)
        return;
    // If the other entity is gone, its list of dependents went with it and this side is all there
    // is to clean.
    if (SceneEntity* entity = EntitiesManager::Inst().QueryEntity(other))
        EraseFirst(entity->m_PrecedencyDependents, m_Id);
}

bool SceneEntity::HasPrecedencyDependency(System::EntityId other) const
{
    return m_PrecedencyDependencies.count(other) != 0;
}

void SceneEntity::ClearPrecedencyDependencies()
{
    // Starts from the front each time, because each removal erases the entry just read. The id is
    // passed by value and so outlives it.
    while (!m_PrecedencyDependencies.empty())
        RemovePrecedencyDependency(m_PrecedencyDependencies.begin()->first);
}

// ---- clearing

void SceneEntity::Clear()
{
    while (m_Controllers.GetSize() != 0)
    {
        // Released before it is detached and deleted, so the array never lists a controller that
        // is going away.
        IController* controller = m_Controllers.Release(m_Controllers.GetSize() - 1);
        if (controller)
        {
            controller->Detach(this);
            delete controller;
        }
    }
    // An entity destroyed after the manager has nobody left to tell.
    EntitiesManager* manager = EntitiesManager::IsAlive() ? &EntitiesManager::Inst() : nullptr;
    if (m_EventReceivers && manager)
    {
        // A receiver registered for several events is told several times; after the first, there
        // is no note left to remove.
        for (const auto& entry : *m_EventReceivers)
        {
            if (SceneEntity* receiver = manager->QueryEntity(entry.second))
                receiver->UnregisterEventSender(m_Id);
        }
    }
    // Gone before the senders are visited, so an entity registered with itself finds no table to
    // edit there.
    m_EventReceivers.reset();
    m_EventListeners.reset();
    if (m_EventSenders && manager)
    {
        for (System::EntityId sender : *m_EventSenders)
        {
            // Without this, the senders would keep posting to an id that no longer has an entity.
            if (SceneEntity* entity = manager->QueryEntity(sender))
                entity->UnregisterEvents(m_Id);
        }
    }
    m_EventSenders.reset();
    for (const auto& dependency : m_PrecedencyDependencies)
    {
        // Uses the stored pointers and so needs no manager; null stands for a dependency that
        // UpdatePointers couldn't find.
        if (dependency.second)
            EraseFirst(dependency.second->m_PrecedencyDependents, m_Id);
    }
    m_PrecedencyDependencies.clear();
    if (manager)
    {
        for (System::EntityId dependentId : m_PrecedencyDependents)
        {
            // Erased directly: RemovePrecedencyDependency would come back to this entity and
            // shorten m_PrecedencyDependents while the loop is reading it.
            if (SceneEntity* dependent = manager->QueryEntity(dependentId))
                dependent->m_PrecedencyDependencies.erase(m_Id);
        }
    }
    m_PrecedencyDependents.clear();
}

} // namespace Entities
