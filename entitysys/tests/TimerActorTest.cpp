/*
 * Checks when a timer actor fires, what it emits and what a copy takes over. Tests register a
 * timer through the rig and then drive it by hand with Firings(), which calls Update() in 20 ms
 * steps and notes the steps at which the activation count changed. Periods and delays are in
 * seconds, updates in milliseconds.
 */
#include "Entities/TimerActor.h"
#include "Msg/IMessageListener.h"
#include "Msg/Message.h"
#include "support/ActorRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Entities::TimerActor;

// Counts the "OnTimer" events it hears, with their values.
struct TimerListener : public Msg::IMessageListener
{
    void ProcessMessage(System::EntityId, const Msg::Message& message) override
    {
        if (message.GetType() == TimerActor::OnTimerEvent)
            Values.push_back(message.GetIntData());
    }
    std::vector<int> Values;
};

class TimerActorTest : public ::testing::Test
{
protected:
    TimerActor* AddTimer(float period, float delay, int limit)
    {
        auto* timer = static_cast<TimerActor*>(TimerActor::Inst());
        timer->SetFrequency(period);
        timer->SetFirstActivationDelay(delay);
        timer->SetNumberOfActivations(limit);
        // Ids start at 101 and are not reused within a test, so several timers can be registered
        // side by side.
        timer->SetId(++m_NextId);
        m_Rig.Manager().Register(timer, true, CF::LoadingSessionHolder(), true, 0);
        m_Rig.Manager().Flush();
        return timer;
    }
    // The 1-based numbers of the 20 ms updates at which the timer fired.
    static std::vector<int> Firings(TimerActor* timer, int updates)
    {
        std::vector<int> firings;
        for (int update = 1; update <= updates; ++update)
        {
            // Comparing the count around the update adds one entry per update at most, even if the
            // count rose by more.
            const int before = timer->GetActivationCount();
            timer->Update(20.0f);
            if (timer->GetActivationCount() != before)
                firings.push_back(update);
        }
        return firings;
    }

    EntityTest::ActorRig m_Rig;
    System::EntityId m_NextId = 100;
};

TEST_F(TimerActorTest, SchedulesFollowTheSinglePrecisionSums)
{
    struct Case
    {
        const char* Name;
        float Period;
        float Delay;
        int Limit;
        int Updates;
        std::vector<int> Firings;
    };
    // A step is 0.02 s. With a period of 0.05 the timer fires at step 1 and then needs three steps
    // (0.06 s), hence 4, 7 and 10. A period of 1 s takes 51 steps, not the 50 of exact arithmetic.
    // A limit of 0 still allows one activation, and a period of 0 fires on every update.
    const Case cases[] = {
        {"defaults", 1.0f, 0.0f, 2147483647, 110, {1, 52, 103}},
        {"delay 0.1", 1.0f, 0.1f, 2147483647, 10, {6}},
        {"period 0.05", 0.05f, 0.0f, 2147483647, 10, {1, 4, 7, 10}},
        {"limit 3", 0.05f, 0.0f, 3, 20, {1, 4, 7}},
        {"limit 1", 0.05f, 0.0f, 1, 20, {1}},
        {"limit 0", 0.05f, 0.0f, 0, 20, {1}},
        {"negative delay", 1.0f, -5.0f, 2147483647, 3, {1}},
        {"period 0", 0.0f, 0.0f, 2147483647, 4, {1, 2, 3, 4}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.Name);
        TimerActor* timer = AddTimer(test.Period, test.Delay, test.Limit);
        EXPECT_EQ(Firings(timer, test.Updates), test.Firings);
    }
}

TEST_F(TimerActorTest, EachActivationEmitsOnTimer)
{
    TimerActor* timer = AddTimer(0.05f, 0.0f, 2);
    TimerListener listener;
    timer->RegisterEvent(TimerActor::OnTimerEvent, &listener);
    EXPECT_EQ(timer->GetEventId("OnTimer"), TimerActor::OnTimerEvent);
    // Without a limit ten steps would give four firings, at 1, 4, 7 and 10; the limit of 2 ends
    // them after the second.
    Firings(timer, 10);
    EXPECT_EQ(listener.Values, (std::vector<int>{0, 0}));
    // The listener is a local that dies with the test body while the timer is still registered, so
    // the timer must drop it here.
    timer->UnregisterEvents(&listener);
}

TEST_F(TimerActorTest, AnInactiveTimerFreezesBothClocks)
{
    TimerActor* timer = AddTimer(0.05f, 0.0f, 2147483647);
    Firings(timer, 2);
    EXPECT_EQ(timer->GetActivationCount(), 1);
    const float total = timer->GetTotalLife();
    const float since = timer->GetActivationLife();
    timer->SetActive(false);
    Firings(timer, 10);
    EXPECT_EQ(timer->GetActivationCount(), 1);
    EXPECT_EQ(timer->GetTotalLife(), total);
    EXPECT_EQ(timer->GetActivationLife(), since);
    timer->SetActive(true);
    // One of the three steps to the next firing ran before the pause, so the timer fires on the
    // second step after it.
    EXPECT_EQ(Firings(timer, 2), std::vector<int>{2});
}

TEST_F(TimerActorTest, CountersStartAtZeroAndCopiesTakeOnlyTheSchedule)
{
    auto* fresh = static_cast<TimerActor*>(TimerActor::Inst());
    EXPECT_EQ(fresh->GetActivationCount(), 0);
    EXPECT_EQ(fresh->GetTotalLife(), 0.0f);
    EXPECT_EQ(fresh->GetFrequency(), 1.0f);
    EXPECT_EQ(fresh->GetNumberOfActivations(), 2147483647);

    TimerActor* running = AddTimer(0.25f, 0.5f, 7);
    running->SetName("source");
    // Thirty steps make 0.6 s, past the 0.5 s delay, so the source has fired and its count differs
    // from the 0 that the copy must keep.
    Firings(running, 30);
    fresh->CopyFrom(*running);
    EXPECT_EQ(fresh->GetFrequency(), 0.25f);
    EXPECT_EQ(fresh->GetFirstActivationDelay(), 0.5f);
    EXPECT_EQ(fresh->GetNumberOfActivations(), 7);
    EXPECT_EQ(fresh->GetActivationCount(), 0);
    EXPECT_EQ(fresh->GetName(), "");
    fresh->Destruct(true);
}

} // namespace
