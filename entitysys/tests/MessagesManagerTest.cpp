/*
 * Drives the delayed-message queue of a singleton manager with chosen time steps and compares what
 * arrives with an exact list of strings. Messages go to probe entities, or to a hook manager that
 * can post, clear or flush from inside a delivery. The receivers write to one shared journal, so
 * the order of its entries is the order of delivery. Execute counts the delays down, and the
 * records left afterwards show what still waits.
 */
#include "Entities/MessagesManager.h"
#include "Msg/Message.h"
#include "System/ManagersManager.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>

using Entities::MessagesManager;
using EntityTest::Journal;
using EntityTest::JournalOf;
using EntityTest::ProbeEntity;
using EntityTest::ProbeMessage;
using EntityTest::SceneRig;
using Strings = std::vector<std::string>;

namespace
{

// Messages go on the heap because a delayed one outlives the posting call. The integer is the tag
// by which journal entries are told apart.
Msg::Message* NewMessage(int value, unsigned type = ProbeMessage)
{
    auto* message = new Msg::Message(type);
    message->SetIntData(value);
    return message;
}

// A manager that runs a hook on each message, to post from inside a delivery.
class HookManager : public System::IManager
{
public:
    static constexpr System::EntityId Id = 0x7E57B0B0;
    void ProcessMessage(System::EntityId, const Msg::Message& message) override
    {
        EntityTest::Note("Manager:" + std::to_string(message.GetIntData()));
        if (Hook)
            Hook(message.GetIntData());
    }
    const char* GetName() const override { return "HookManager"; }
    System::EntityId GetId() const override { return Id; }

    std::function<void(int)> Hook;
};

class MessagesManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Rig.Add(1, "A");
        m_Rig.Add(2, "B");
        m_Rig.Manager().Flush();
        m_Hook = new HookManager;
        System::ManagersManager::Inst().RegisterManager(m_Hook, 0);
        Journal().clear();
    }

    MessagesManager& Messages() { return MessagesManager::Inst(); }
    void Post(System::EntityId receiver, int value, float delay, bool keep = false, float timeToLive = 0.0f)
    {
        // Sender 9 is no entity of the fixture and only shows up as "from 9" in the journal.
        // deleteAfter is false, yet the queue takes over a delayed message.
        Messages().PostMessage(9, receiver, NewMessage(value), delay, 0.0f, false, timeToLive, keep);
    }

    SceneRig m_Rig;
    HookManager* m_Hook = nullptr;
};

TEST_F(MessagesManagerTest, IsOneManagerOwnedByTheRegistry)
{
    EXPECT_EQ(&MessagesManager::CreateInst(), &Messages());
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(0x991644B2), &Messages());
    EXPECT_STREQ(Messages().GetName(), "MessagesManager");
}

TEST_F(MessagesManagerTest, DueMessagesAreDeliveredTheLastPostedFirst)
{
    // After 30 the remaining delays are -20, -10 and 10. The first two are due and come out in
    // reverse order of posting; the third reaches exactly 0 in the next call, which already counts
    // as due.
    Post(1, 10, 10.0f);
    Post(2, 20, 20.0f);
    Post(1, 30, 40.0f);
    Messages().Execute(30.0f);
    EXPECT_EQ(Journal(), (Strings{"Message:B from 9 20", "Message:A from 9 10"}));
    EXPECT_EQ(Messages().GetRecords().size(), 1u);
    Messages().Execute(10.0f);
    EXPECT_EQ(Journal().back(), "Message:A from 9 30");
    EXPECT_TRUE(Messages().GetRecords().empty());
}

TEST_F(MessagesManagerTest, AMessageToAManagerIdReachesTheManager)
{
    Post(HookManager::Id, 5, 1.0f);
    Messages().Execute(1.0f);
    EXPECT_EQ(Journal(), Strings{"Manager:5"});
}

TEST_F(MessagesManagerTest, PostsFromFirstVectorDeliveriesAreDueInTheSameCallAndFromLateOnesInTheNext)
{
    m_Hook->Hook = [this](int value)
    {
        if (value == 1)
            Post(HookManager::Id, 100, 5.0f);
        if (value == 100)
            Post(2, 200, 5.0f);
    };
    // With 16 elapsed, 1 is at 10 - 16 = -6 and 100 at 5 - 16 = -11, so the whole step also counts
    // against a message posted during it.
    Post(HookManager::Id, 1, 10.0f);
    Messages().Execute(16.0f);
    // 1 is delivered from the first vector; 100, posted then, went to the late records and was due in
    // the same call; 200, posted by a late record's delivery, waits.
    EXPECT_EQ(Journal(), (Strings{"Manager:1", "Manager:100"}));
    EXPECT_EQ(Messages().GetRecords().size(), 1u);
    EXPECT_TRUE(Messages().GetLateRecords().empty());
    Messages().Execute(16.0f);
    EXPECT_EQ(Journal().back(), "Message:B from 9 200");
}

TEST_F(MessagesManagerTest, ListenersOfATypeGetMessagesSentToNobody)
{
    Messages().RegisterListenerForMessageType(1, ProbeMessage);
    Messages().RegisterListenerForMessageType(2, ProbeMessage);
    // Entity 1 is released while still registered as a listener; the message must then reach B
    // alone.
    m_Rig.Manager().Release(1, false);
    m_Rig.Manager().Flush();
    Journal().clear();
    Post(0, 7, 3.0f);
    Messages().Execute(3.0f);
    EXPECT_EQ(Journal(), Strings{"Message:B from 9 7"});
    EXPECT_TRUE(Messages().GetRecords().empty());

    Messages().RemoveListenerForMessageType(2, ProbeMessage);
    Journal().clear();
    Msg::Message message(ProbeMessage);
    Messages().PostMessage(9, 0, &message, 0.0f, 0.0f, false, 0.0f, false);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(MessagesManagerTest, AKeptMessageIsRetriedUntilItsTimeToLiveRunsOut)
{
    // Step 5 leaves -90, still above -100, so the record survives; step 6 leaves -110 and removes
    // it.
    Post(50, 1, 10.0f, true, 100.0f);
    for (int step = 1; step <= 6; ++step)
    {
        Messages().Execute(20.0f);
        // Remaining after the step: 10 - 20 * step; removed once it is not above -100.
        EXPECT_EQ(Messages().GetRecords().size(), step < 6 ? 1u : 0u) << step;
    }
}

TEST_F(MessagesManagerTest, AKeptMessageReachesAReceiverThatArrivesInTime)
{
    Post(3, 1, 10.0f, true, 100.0f);
    // The message falls due at -10 with no entity 3 around and stays queued; at -30 the newcomer
    // gets it and the record goes.
    Messages().Execute(20.0f);
    m_Rig.Add(3, "C");
    m_Rig.Manager().Flush();
    Journal().clear();
    Messages().Execute(20.0f);
    EXPECT_EQ(Journal(), Strings{"Message:C from 9 1"});
    EXPECT_TRUE(Messages().GetRecords().empty());
}

TEST_F(MessagesManagerTest, AMessageForNobodyWithoutKeepIsDroppedWhenDue)
{
    Post(50, 1, 10.0f);
    Messages().Execute(5.0f);
    EXPECT_EQ(Messages().GetRecords().size(), 1u);
    Messages().Execute(5.0f);
    EXPECT_TRUE(Messages().GetRecords().empty());
}

TEST_F(MessagesManagerTest, FlushLeavesOnlyKeptMessagesForNobodyThatNeverExpire)
{
    // Flush does not wait for the 1000 still to run: A gets its message at once. For the absent
    // entity 50, keep with a finite time to live is not enough to survive.
    Post(1, 1, 1000.0f);
    Post(50, 2, 1000.0f, true, INFINITY);
    Post(50, 3, 1000.0f, true, 100.0f);
    Post(50, 4, 1000.0f);
    Messages().Flush();
    EXPECT_EQ(Journal(), Strings{"Message:A from 9 1"});
    ASSERT_EQ(Messages().GetRecords().size(), 1u);
    EXPECT_EQ(Messages().GetRecords().front().Message->GetIntData(), 2);
}

TEST_F(MessagesManagerTest, AnImmediateMessageIsDeliveredOnTheCallersStack)
{
    Msg::Message message(ProbeMessage);
    message.SetIntData(4);
    // A delay of 0 delivers before PostMessage returns, so a message on the stack is allowed as
    // long as deleteAfter is false.
    Messages().PostMessage(9, 2, &message, 0.0f, 0.0f, false, FLT_MAX, false);
    EXPECT_EQ(Journal(), Strings{"Message:B from 9 4"});
    // With deleteAfter the queue destroys it (the leak checker watches).
    Messages().PostMessage(9, 50, NewMessage(5), 0.0f, 0.0f, true, FLT_MAX, false);
    EXPECT_TRUE(Messages().GetRecords().empty());
}

TEST_F(MessagesManagerTest, ADelayedMessageBelongsToTheQueueWhateverDeleteAfterSays)
{
    Messages().PostMessage(9, 1, NewMessage(1), 5.0f, 0.0f, true, 0.0f, false);
    Messages().PostMessage(9, 1, NewMessage(2), 5.0f, 0.0f, false, 0.0f, false);
    EXPECT_EQ(Messages().GetRecords().size(), 2u);
    Messages().Clear();
    EXPECT_TRUE(Messages().GetRecords().empty());
}

TEST_F(MessagesManagerTest, ClearingFromADeliveryStopsTheWalkSafely)
{
    // Reverse order delivers value 3 first, then the hook clears the queue; value 1, though due as
    // well, must not reach A.
    m_Hook->Hook = [this](int) { Messages().Clear(); };
    Post(1, 1, 1.0f);
    Post(HookManager::Id, 2, 1.0f);
    Post(2, 3, 1.0f);
    Messages().Execute(1.0f);
    EXPECT_EQ(Journal(), (Strings{"Message:B from 9 3", "Manager:2"}));
    EXPECT_TRUE(Messages().GetRecords().empty());
}

TEST_F(MessagesManagerTest, AnExecuteFromInsideADeliveryDoesNothing)
{
    // The nested Flush would hand value 2 to A if it ran; it is ignored while the outer Execute is
    // delivering, and the record keeps waiting.
    m_Hook->Hook = [this](int) { Messages().Flush(); };
    Post(HookManager::Id, 1, 1.0f);
    Post(1, 2, 50.0f);
    Messages().Execute(1.0f);
    EXPECT_EQ(Journal(), Strings{"Manager:1"});
    EXPECT_EQ(Messages().GetRecords().size(), 1u);
}

} // namespace
