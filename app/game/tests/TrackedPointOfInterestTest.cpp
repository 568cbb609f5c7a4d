// The box trackers kept by key and the spawner groups that frame, then follow.
#include "Entities/EntitiesManager.h"
#include "Vorn/GroupPointOfInterest.h"
#include "Vorn/PointOfInterestManager.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// The manager is a single instance created and destroyed around each test, so pool use and tracker
// keys start afresh. Groups are locals of the test bodies and so are destroyed before TearDown
// removes the manager.
class TrackedPointOfInterestTest : public testing::Test
{
protected:
    void SetUp() override { m_Manager = &Vorn::PointOfInterestManager::CreateInst(); }
    void TearDown() override { Vorn::PointOfInterestManager::DestroyInst(); }

    // A registered entity at (x, y, 0).
    Entities::SceneEntity* Place(System::EntityId id, float x, float y)
    {
        Entities::SceneEntity* entity = m_Rig.Add(id, "e" + std::to_string(id));
        entity->SetPosition(Math::Vec3(x, y, 0.0f));
        m_Rig.Manager().Flush();
        return entity;
    }
    // Only the position changes; trackers and groups take it up at their next Update.
    void Move(Entities::SceneEntity* entity, float x, float y)
    {
        entity->SetPosition(Math::Vec3(x, y, 0.0f));
    }
    // The flush completes the release, so the next Update of a tracker or group already finds the
    // entity gone.
    void Remove(System::EntityId id)
    {
        m_Rig.Manager().Release(id, true);
        m_Rig.Manager().Flush();
    }

    PieceTest::PieceRig m_Rig;
    Vorn::PointOfInterestManager* m_Manager = nullptr;
};

// Keys 100 to 115 use up all 16 trackers, and the set of pointers proves that no two keys share
// one. Key 100 is then given a record, so that reuse by key 200 can be seen to release it. The map
// keeps the tracker under 100, so a caller asking for 200 shares it with the holder of 100.
TEST_F(TrackedPointOfInterestTest, TrackersAreKeptByKeyAndASeventeenthKeyReusesTheSmallest)
{
    std::set<Vorn::AABBPointOfInterest*> handedOut;
    for (std::uint32_t key = 100; key < 116; ++key)
    {
        Vorn::AABBPointOfInterest* tracker = m_Manager->GetAABBPointOfInterest(key);
        ASSERT_NE(tracker, nullptr);
        EXPECT_FALSE(tracker->IsFree());
        handedOut.insert(tracker);
        EXPECT_EQ(m_Manager->GetAABBPointOfInterest(key), tracker) << "the same key, the same tracker";
    }
    EXPECT_EQ(handedOut.size(), 16u);
    Place(5, 0.0f, 0.0f);
    Vorn::AABBPointOfInterest* smallest = m_Manager->GetTrackerMap().at(100);
    smallest->Init(3, 5, Math::Vec2(2.0f, 2.0f));
    ASSERT_NE(smallest->GetHandle(), nullptr);

    Vorn::AABBPointOfInterest* seventeenth = m_Manager->GetAABBPointOfInterest(200);
    EXPECT_EQ(seventeenth, smallest);
    EXPECT_EQ(seventeenth->GetHandle(), nullptr) << "its record was given back";
    EXPECT_EQ(m_Manager->GetTrackerMap().count(200), 0u) << "not filed under the new key";
    EXPECT_EQ(m_Manager->GetTrackerMap().at(100), smallest);
}

TEST_F(TrackedPointOfInterestTest, ATrackerFramesItsEntityGrowingAtOnceAndShrinkingSlowly)
{
    Entities::SceneEntity* entity = Place(5, 10.0f, 20.0f);
    Vorn::AABBPointOfInterest* tracker = m_Manager->GetAABBPointOfInterest(5);
    tracker->Init(7, 5, Math::Vec2(4.0f, 2.0f));
    Vorn::PointOfInterest* record = tracker->GetHandle();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Priority, 7u);
    // The size given to Init is the full width and height: 10 ± 4 / 2 gives 8 to 12 and 20 ± 2 / 2
    // gives 19 to 21. Depth reaches 1 each way from the entity's z.
    EXPECT_EQ(tracker->GetBox().min, Math::Vec3(8.0f, 19.0f, -1.0f));
    EXPECT_EQ(tracker->GetBox().max, Math::Vec3(12.0f, 21.0f, 1.0f));
    // Half width 2 is the larger: the camera stands 1.5 x 2 + 10 above the centre.
    EXPECT_EQ(record->PositionOffset, Math::Vec3(10.0f, 20.0f, 13.0f));
    EXPECT_EQ(record->LookatOffset, Math::Vec3(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(record->PositionEntity, 0u);

    // Moving right: the box grows there at once and that side holds for 2 s.
    Move(entity, 30.0f, 20.0f);
    m_Manager->Update(100.0f);
    EXPECT_FLOAT_EQ(tracker->GetBox().max.x, 30.0f);
    // A hold starts at 2000 ms and loses the update's time in the same call, hence 1900 after 100
    // ms.
    EXPECT_EQ(tracker->GetHoldTimer(Vorn::AABBPointOfInterest::MaxX), 1900.0f);
    EXPECT_EQ(tracker->GetHoldTimer(Vorn::AABBPointOfInterest::MinX), 1900.0f);
    // Both holds run out: the left side closes in at 0.01 a millisecond, but never past the body's extent
    // (x - size.x = 26).
    m_Manager->Update(1900.0f);
    // From 8, closing in at 0.01 * 1900 = 19 would bring the side to 27; the limit at 26 stops it
    // first.
    EXPECT_FLOAT_EQ(tracker->GetBox().min.x, 26.0f);
    EXPECT_FLOAT_EQ(tracker->GetBox().max.x, 30.0f);
    // The lead point moves 1% of the way ahead each update, so it still lies far behind: the box grows back
    // to hold it, and that side holds again.
    const float lead = tracker->GetLeadPoint().x;
    // The step below depends on this: only a lead point outside the box's left side at 26 makes
    // the box grow back.
    EXPECT_LT(lead, 26.0f);
    m_Manager->Update(1000.0f);
    // The 1% is per update and not per millisecond, so the 1000 ms passed here still move the lead
    // point by a single hundredth of the remaining way.
    const float nextLead = lead + (30.0f - lead) * 0.01f;
    EXPECT_NEAR(tracker->GetLeadPoint().x, nextLead, 1e-4f);
    EXPECT_NEAR(tracker->GetBox().min.x, nextLead, 1e-4f);
    EXPECT_EQ(tracker->GetHoldTimer(Vorn::AABBPointOfInterest::MinX), 1000.0f);

    // The entity goes: the record is given back and the tracker returns to the pool.
    Remove(5);
    m_Manager->Update(20.0f);
    EXPECT_EQ(tracker->GetHandle(), nullptr);
    EXPECT_TRUE(tracker->IsFree());
    EXPECT_TRUE(m_Manager->GetTrackerMap().empty());
    EXPECT_EQ(m_Manager->GetAABBPointOfInterest(9), tracker) << "the first free tracker again";
}

// Two ways for Init to end without a record: the entity does not exist, or the pool is full. Later
// calls on such a tracker or group must be harmless.
TEST_F(TrackedPointOfInterestTest, ATrackerWithoutItsEntityOrARecordDoesNothing)
{
    Vorn::AABBPointOfInterest* tracker = m_Manager->GetAABBPointOfInterest(1);
    tracker->Init(3, 77, Math::Vec2(1.0f, 1.0f));
    EXPECT_EQ(tracker->GetHandle(), nullptr);
    EXPECT_EQ(m_Manager->GetHighWater(), 0u) << "taken and given back";

    // Takes every record of the pool. Entity 5 is then placed, so that the full pool is the only
    // reason left for Init to fail.
    std::vector<Vorn::PointOfInterest*> all(Vorn::PointOfInterestManager::PoolSize, nullptr);
    for (Vorn::PointOfInterest*& handle : all)
        m_Manager->Add(handle);
    Place(5, 0.0f, 0.0f);
    tracker->Init(3, 5, Math::Vec2(1.0f, 1.0f));
    EXPECT_EQ(tracker->GetHandle(), nullptr);
    tracker->Update(20.0f);
    tracker->SetRemainingTime(5.0f);
    Vorn::GroupPointOfInterest group;
    group.Init(3, 5, {}, {}, 10.0f, {}, {});
    EXPECT_EQ(group.GetHandle(), nullptr);
    EXPECT_EQ(group.GetPriority(), -1);
    // Entity 5 is alive, so the empty list after the update comes from the group having no record,
    // not from a missing entity.
    group.AddEntity(5);
    group.Update(20.0f);
    EXPECT_TRUE(group.GetEntities().empty());
}

// Clear must undo both levels: the record goes back, and the tracker leaves the map and is free
// again. The first free index returning to 0 means that the next new key gets the first tracker.
TEST_F(TrackedPointOfInterestTest, ClearFreesTheTrackersAndTheirRecords)
{
    Place(5, 0.0f, 0.0f);
    Vorn::AABBPointOfInterest* tracker = m_Manager->GetAABBPointOfInterest(5);
    tracker->Init(3, 5, Math::Vec2(1.0f, 1.0f));
    m_Manager->Clear();
    EXPECT_EQ(tracker->GetHandle(), nullptr);
    EXPECT_TRUE(tracker->IsFree());
    EXPECT_TRUE(m_Manager->GetTrackerMap().empty());
    EXPECT_EQ(m_Manager->GetFirstFreeTracker(), 0u);
}

// Walks one group through its life: framing, following, waiting after a loss, following another,
// and giving up. The record pointer is taken once and read throughout, which holds only while the
// group keeps its handle; it is not read after the last removal.
TEST_F(TrackedPointOfInterestTest, AGroupFramesItsSpawnerThenFollowsTheOneThatStrays)
{
    Place(1, 0.0f, 0.0f); // the spawner
    Entities::SceneEntity* near = Place(2, 10.0f, 0.0f);
    Entities::SceneEntity* far = Place(3, 20.0f, 0.0f);
    Vorn::GroupPointOfInterest group;
    const Math::Vec3 groupPosition(0.0f, 0.0f, 50.0f);
    const Math::Vec3 followPosition(0.0f, -5.0f, 30.0f);
    const Math::Vec3 followLookat(0.0f, 1.0f, 0.0f);
    group.Init(6, 1, groupPosition, Math::Vec3(0.0f, 0.0f, 0.0f), 40.0f, followPosition, followLookat);
    Vorn::PointOfInterest* record = group.GetHandle();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(group.GetPriority(), 6);
    EXPECT_EQ(record->PositionEntity, 1u) << "relative to the spawner until the first update";
    group.AddEntity(2);
    group.AddEntity(3);

    group.Update(20.0f);
    EXPECT_EQ(group.GetState(), Vorn::GroupPointOfInterest::Framing);
    // The group box spans 0 to 20: centre (10, 0), half width 10.
    EXPECT_EQ(record->PositionOffset, Math::Vec3(10.0f, 0.0f, 60.0f));
    EXPECT_EQ(record->LookatOffset, Math::Vec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(record->PositionEntity, 0u);

    // At 50 the entity is beyond the follow distance of 40 from the spawner, while entity 2 at 10
    // is within it. The follow offsets are then added to the entity's position: (50, 0, 0) + (0,
    // -5, 30).
    Move(far, 50.0f, 0.0f);
    group.Update(20.0f);
    EXPECT_EQ(group.GetState(), Vorn::GroupPointOfInterest::Following);
    EXPECT_EQ(group.GetFollowed(), 3u);
    EXPECT_EQ(record->Zoom, 2.0f);
    EXPECT_EQ(record->PositionOffset, Math::Vec3(50.0f, -5.0f, 30.0f));

    // The followed one goes: the group waits 600 ms, then follows the first listed.
    Remove(3);
    // The new target is chosen at once, but the camera stays at the old place until the wait is
    // over. The update of 580 ms only brings the timer to 0; the one after it moves the record to
    // entity 2 at x = 10.
    group.Update(20.0f);
    EXPECT_EQ(group.GetFollowed(), 2u);
    EXPECT_EQ(group.GetWaitTimer(), 580.0f) << "600, less this update";
    EXPECT_EQ(record->PositionOffset, Math::Vec3(50.0f, -5.0f, 30.0f)) << "unchanged while waiting";
    group.Update(580.0f);
    EXPECT_EQ(record->PositionOffset, Math::Vec3(50.0f, -5.0f, 30.0f));
    group.Update(20.0f);
    EXPECT_EQ(record->PositionOffset, Math::Vec3(10.0f, -5.0f, 30.0f));
    EXPECT_EQ(record->LookatOffset, Math::Vec3(10.0f, 1.0f, 0.0f));

    // Nobody left: the record goes back.
    Remove(2);
    // The spawner still exists here; an empty list of entities is enough to end the group.
    group.Update(20.0f);
    EXPECT_EQ(group.GetHandle(), nullptr);
    EXPECT_EQ(m_Manager->GetHighWater(), 0u);
    static_cast<void>(near);
}

// Entity 2 stands 500 away, far past any distance used above, yet -1 turns following off. The box
// from 0 to 500 has its centre at 250 and a half width of 250, which also becomes the height as
// the group position is zero.
TEST_F(TrackedPointOfInterestTest, AGroupWithFollowDistanceMinusOneNeverFollows)
{
    Place(1, 0.0f, 0.0f);
    Place(2, 500.0f, 0.0f);
    Vorn::GroupPointOfInterest group;
    group.Init(6, 1, {}, {}, -1.0f, {}, {});
    group.AddEntity(2);
    group.Update(20.0f);
    EXPECT_EQ(group.GetState(), Vorn::GroupPointOfInterest::Framing);
    EXPECT_EQ(group.GetHandle()->PositionOffset, Math::Vec3(250.0f, 0.0f, 250.0f));

    // The spawner goes: everything is given up.
    Remove(1);
    // The reverse of the test above: entity 2 is still alive, but without the spawner the group
    // drops its record and its list.
    group.Update(20.0f);
    EXPECT_EQ(group.GetHandle(), nullptr);
    EXPECT_TRUE(group.GetEntities().empty());
}

} // namespace
