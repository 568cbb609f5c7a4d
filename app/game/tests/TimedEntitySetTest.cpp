// The timed set of entity ids: defaults, the warning and expiry calls, and a callback that edits the set.
#include "Vorn/TimedEntitySet.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Entities 1, 2 and 3 exist in every test, so an id outside them stands for an entity that is
// gone.
class TimedEntitySetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (System::EntityId id : {1u, 2u, 3u})
            m_Rig.Add(id, "e" + std::to_string(id));
        m_Rig.Manager().Flush();
    }

    // Static because Update takes a plain function pointer; the fixture comes back through the
    // data argument that Step passes as this.
    static void Record(Entities::SceneEntity* entity, void* data)
    {
        static_cast<TimedEntitySetTest*>(data)->m_Calls.push_back(entity->GetId());
    }

    // Steps the set and gives the ids called back in that step.
    std::vector<System::EntityId> Step(float dt)
    {
        m_Calls.clear();
        m_Set.Update(dt, &Record, this);
        return m_Calls;
    }

    PieceTest::PieceRig m_Rig;
    Vorn::TimedEntitySet m_Set;
    std::vector<System::EntityId> m_Calls;
};

using Ids = std::vector<System::EntityId>;

// Add returns true only for an id that was not in the set; for a present one it still overwrites
// the time. Zero is kept as given, and any negative time tried here, such as -5, becomes 120.
TEST_F(TimedEntitySetTest, AddStoresTheTimeOncePerIdWithANegativeTimeAsTheDefault)
{
    EXPECT_TRUE(m_Set.Add(1, -1.0f));
    EXPECT_TRUE(m_Set.Add(2, 0.0f));
    EXPECT_FALSE(m_Set.Add(1, 300.0f)) << "present: the time is replaced";
    EXPECT_EQ(m_Set.GetEntries().at(1), 300.0f);
    EXPECT_EQ(m_Set.GetEntries().at(2), 0.0f);
    EXPECT_TRUE(m_Set.Add(3, -5.0f));
    EXPECT_EQ(m_Set.GetEntries().at(3), 120.0f);
    EXPECT_TRUE(m_Set.Contains(2));
    EXPECT_FALSE(m_Set.Contains(4));
    m_Set.Clear();
    EXPECT_FALSE(m_Set.Contains(1));
}

TEST_F(TimedEntitySetTest, CallsComeWhenAnEntryGoesThroughOneHundredAndWhenItRunsOut)
{
    struct Case
    {
        const char* What;
        float Time;
        // Steps and Calls run side by side: Calls[i] holds the ids expected from Steps[i], so both
        // need the same length.
        std::vector<float> Steps;
        std::vector<Ids> Calls;
        bool Left;
    };
    const Case cases[] = {
        {"150 by 60, then 100", 150.0f, {60.0f, 100.0f}, {{1}, {1}}, false},
        {"80 is called only at its end", 80.0f, {30.0f, 30.0f, 30.0f}, {{}, {}, {1}}, false},
        {"0 runs out at any step", 0.0f, {0.001f}, {{1}}, false},
        {"both thresholds in one step: one call", 150.0f, {200.0f}, {{1}}, false},
        {"exactly 100 is the warning", 130.0f, {30.0f, 50.0f}, {{1}, {}}, true},
    };
    // In the first case 150 - 60 = 90 passes 100 and gives the warning, then 90 - 100 is below
    // zero and gives the expiry. The second starts under 100, so 50 and 20 stay silent and only
    // -10 calls.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        // The cases share one fixture, and an entry left by the case before would add calls of its
        // own.
        m_Set.Clear();
        m_Set.Add(1, c.Time);
        for (size_t i = 0; i < c.Steps.size(); ++i)
            EXPECT_EQ(Step(c.Steps[i]), c.Calls[i]) << "step " << i;
        EXPECT_EQ(m_Set.Contains(1), c.Left);
    }
}

// Id 3 is added before 1 but called after it. Ids 0 and 9 run out too and are dropped without a
// call, while 2 goes from 50 to 30, crosses neither threshold and stays.
TEST_F(TimedEntitySetTest, EntriesRunOutInIdOrderAndGoneEntitiesAreNotCalled)
{
    m_Set.Add(3, 10.0f);
    m_Set.Add(0, 10.0f);
    m_Set.Add(9, 10.0f); // no such entity
    m_Set.Add(1, 10.0f);
    m_Set.Add(2, 50.0f);
    EXPECT_EQ(Step(20.0f), (Ids{1, 3}));
    EXPECT_FALSE(m_Set.Contains(0));
    EXPECT_FALSE(m_Set.Contains(9));
    EXPECT_TRUE(m_Set.Contains(2));

    // Without a callback it is only a timed list.
    m_Set.Update(40.0f, nullptr, nullptr);
    EXPECT_FALSE(m_Set.Contains(2));
}

// Removes every other entry and adds one back from the callback.
void EditSet(Entities::SceneEntity* entity, void* data)
{
    auto* set = static_cast<Vorn::TimedEntitySet*>(data);
    set->Clear();
    set->Add(entity->GetId() + 10, 500.0f);
}

// Entry 1 runs out at 5 - 10 and its callback replaces everything with id 11. Entry 2 would have
// had 490 left, so its absence comes from the callback's Clear and not from its own time.
TEST_F(TimedEntitySetTest, ACallbackMayEditTheSet)
{
    m_Set.Add(1, 5.0f);
    m_Set.Add(2, 500.0f);
    m_Set.Update(10.0f, &EditSet, &m_Set);
    EXPECT_FALSE(m_Set.Contains(2));
    EXPECT_TRUE(m_Set.Contains(11));
    EXPECT_EQ(m_Set.GetEntries().size(), 1u);
}

} // namespace
