/*
 * Checks how events travel from an emitting entity to registered entities and listeners, and how
 * entities are found by distance or class. Two flushed entities, an emitter with id 1 and a
 * receiver with id 2, serve the tests. Deliveries are noted in the shared journal, and a test
 * compares either the whole journal or the entries under one prefix, which JournalOf returns with
 * the prefix cut off.
 */
#include "Msg/Message.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

using Entities::SceneEntity;
using EntityTest::Journal;
using EntityTest::JournalOf;
using EntityTest::Note;
using EntityTest::ProbeController;
using EntityTest::ProbeEntity;
using EntityTest::ProbeEvent;
using EntityTest::ProbeMessage;
using EntityTest::SceneRig;
using Strings = std::vector<std::string>;

namespace
{

// Notes each message it gets and then runs an optional callback, which lets a test change
// registrations in the middle of a delivery.
class Listener : public Msg::IMessageListener
{
public:
    explicit Listener(std::string name) : m_Name(std::move(name)) {}
    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override
    {
        Note("Listener:" + m_Name + " from " + std::to_string(sender) + (message.IsEvent() ? " event" : ""));
        // An empty std::function tests false, so a listener without a callback only takes notes.
        if (Unregister)
            Unregister();
    }

    std::function<void()> Unregister;

private:
    std::string m_Name;
};

class EventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Emitter = m_Rig.Add(1, "E");
        m_Receiver = m_Rig.Add(2, "R");
        m_Rig.Manager().Flush();
        // Drops whatever creating and flushing the two entities noted, so that exact journal
        // comparisons start from nothing.
        Journal().clear();
    }

    SceneRig m_Rig;
    ProbeEntity* m_Emitter = nullptr;
    ProbeEntity* m_Receiver = nullptr;
};

TEST_F(EventsTest, TheEmitterHandlesItsEventFirstThenReceiversThenListeners)
{
    Listener listener("L");
    m_Emitter->RegisterEvent(ProbeEvent, &listener);
    m_Emitter->RegisterEvent(ProbeEvent, 2u);
    m_Emitter->Emit(5);
    // Only the emitter's own copy is flagged as an event; the receiver and the listener get it as
    // a plain message.
    EXPECT_EQ(Journal(),
              (Strings{"Message:E from 1 event 5", "Sent:E", "Message:R from 1 5", "Listener:L from 1"}));
}

TEST_F(EventsTest, ARegistrationMadeTwiceDeliversOnce)
{
    Listener listener("L");
    // The second round repeats both registrations, and the counts of one below show that
    // duplicates are not stored as extra deliveries.
    for (int i = 0; i < 2; ++i)
    {
        m_Emitter->RegisterEvent(ProbeEvent, &listener);
        m_Emitter->RegisterEvent(ProbeEvent, 2u);
    }
    m_Emitter->Emit(1);
    EXPECT_EQ(JournalOf("Message:R").size(), 1u);
    EXPECT_EQ(JournalOf("Listener:").size(), 1u);
}

TEST_F(EventsTest, UnregisteringStopsDelivery)
{
    Listener listener("L");
    m_Emitter->RegisterEvent(ProbeEvent, &listener);
    m_Emitter->RegisterEvent(ProbeEvent, 2u);
    // Two forms are covered: removal of a listener for one event, and removal of a receiver by its
    // id without naming an event.
    m_Emitter->UnregisterEvents(ProbeEvent, &listener);
    m_Emitter->UnregisterEvents(2u);
    m_Emitter->Emit(1);
    EXPECT_EQ(Journal(), (Strings{"Message:E from 1 event 1", "Sent:E"}));
}

TEST_F(EventsTest, AListenerRemovedDuringTheDeliveryIsNotCalled)
{
    Listener first("first");
    Listener second("second");
    // The first listener runs before the second because it registered first, so the removal
    // happens while the second is still waiting for its turn.
    first.Unregister = [&] { m_Emitter->UnregisterEvents(&second); };
    m_Emitter->RegisterEvent(ProbeEvent, &first);
    m_Emitter->RegisterEvent(ProbeEvent, &second);
    m_Emitter->Emit(1);
    EXPECT_EQ(JournalOf("Listener:"), Strings{"first from 1"});
}

TEST_F(EventsTest, AReleasedReceiverIsForgottenByItsSender)
{
    m_Emitter->RegisterEvent(ProbeEvent, 2u);
    m_Rig.Manager().Release(2, false);
    m_Rig.Manager().Flush();
    // The new entity reuses id 2 on purpose. A registration left behind under that id would now
    // reach R2.
    m_Rig.Add(2, "R2");
    m_Rig.Manager().Flush();
    Journal().clear();
    m_Emitter->Emit(1);
    EXPECT_TRUE(JournalOf("Message:R2").empty());
}

TEST_F(EventsTest, AReleasedSenderIsForgottenByItsReceiver)
{
    m_Emitter->RegisterEvent(ProbeEvent, 2u);
    m_Rig.Manager().Release(1, false);
    m_Rig.Manager().Flush();
    // The receiver's sender list no longer names the emitter: releasing it tells nobody.
    m_Rig.Manager().Release(2, false);
    m_Rig.Manager().Flush();
    EXPECT_TRUE(m_Rig.Manager().IsEmpty());
}

TEST_F(EventsTest, EventIdsAreFoundByLabelUpTheClasses)
{
    EXPECT_EQ(m_Emitter->GetEventId("OnContainerChanged"), 0x0A515A1Bu);
    EXPECT_EQ(m_Emitter->GetEventId("ProbeEvent"), ProbeEvent);
    // Labels are matched with case, and a label that is not found gives 0.
    EXPECT_EQ(m_Emitter->GetEventId("onContainerChanged"), 0u);
    EXPECT_EQ(m_Emitter->GetEventId("Nothing"), 0u);
}

TEST_F(EventsTest, AnEventNearAPointReachesTheOthersWithinTheRadius)
{
    m_Emitter->SetPosition(Math::Vec3(0, 0, 0));
    m_Receiver->SetPosition(Math::Vec3(3, 4, 0));
    // The receiver lies exactly 5 from the origin and still gets the message, so the radius is
    // inclusive. This one is at the square root of 25.01, just outside.
    m_Rig.Add(3, "far")->SetPosition(Math::Vec3(3, 4, 0.1f));
    m_Rig.Manager().Flush();
    Journal().clear();
    Msg::Message message(ProbeMessage);
    message.SetIntData(8);
    m_Emitter->EmitEvent(message, Math::Vec3(0, 0, 0), 5.0f, ProbeEntity::StaticClassId, 0);
    // The emitter is at distance 0 but is left out of its own broadcast.
    EXPECT_EQ(Journal(), Strings{"Message:R from 1 8"});
}

TEST_F(EventsTest, QueryEntitiesFiltersByDistanceClassAndInterface)
{
    auto* controller = static_cast<ProbeController*>(ProbeController::Inst());
    controller->SetLabel("c");
    m_Receiver->AddController(controller, true);
    m_Receiver->SetPosition(Math::Vec3(3, 4, 0));
    Entities::EntitiesManager::EntityMap found;
    // Zero for the class or the interface means no filter on it.
    m_Rig.Manager().QueryEntities(found, 0, 0, FLT_MAX, Math::Vec3());
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    // The limit is compared with the squared distance: the receiver at (3, 4, 0) gives 9 + 16 =
    // 25, so 25 includes it and 24.9 does not. EmitEvent above takes the plain radius 5 for the
    // same position.
    m_Rig.Manager().QueryEntities(found, 0, 0, 25.0f, Math::Vec3());
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    m_Rig.Manager().QueryEntities(found, 0, 0, 24.9f, Math::Vec3());
    EXPECT_EQ(found.size(), 1u);
    found.clear();
    // The third argument matches an entity through a controller it carries, here the one added to
    // the receiver.
    m_Rig.Manager().QueryEntities(found, 0, ProbeController::StaticClassId, FLT_MAX, Math::Vec3());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->second, m_Receiver);
    found.clear();
    m_Rig.Manager().QueryEntities(found, Entities::Camera::StaticClassId, 0, FLT_MAX, Math::Vec3());
    EXPECT_TRUE(found.empty());
}

TEST_F(EventsTest, AVetoedMessageReachesNoController)
{
    auto* controller = static_cast<ProbeController*>(ProbeController::Inst());
    controller->SetLabel("c");
    m_Receiver->AddController(controller, true);
    Msg::Message message(ProbeMessage);
    message.SetIntData(3);
    m_Receiver->ProcessMessage(0, message);
    // The first message shows that the controller is reachable, so its silence after this line
    // comes from the veto alone.
    m_Receiver->Veto = true;
    Msg::Message vetoed(ProbeMessage);
    m_Receiver->ProcessMessage(0, vetoed);
    EXPECT_EQ(JournalOf("ControllerMessage:"), Strings{"c 3"});
}

} // namespace
