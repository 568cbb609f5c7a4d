// The points of interest pool: handing out and giving back records, the high-water mark, clearing, the
// records' count-down, and handles that do not point into the pool.
#include "TestSupport/LogCapture.h"
#include "Vorn/PointOfInterestManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class PointOfInterestTest : public testing::Test
{
protected:
    // Each test gets a manager of its own, so record indices start at 0 every time. The pointer is
    // borrowed: DestroyInst ends the object.
    void SetUp() override { m_Manager = &Vorn::PointOfInterestManager::CreateInst(); }
    void TearDown() override { Vorn::PointOfInterestManager::DestroyInst(); }

    // Hands out count records into new handles.
    std::vector<Vorn::PointOfInterest*> AddMany(unsigned count)
    {
        // The handles have to start as null, because Add takes a handle that already points into
        // the pool as one holding a record, and logs one that points elsewhere.
        std::vector<Vorn::PointOfInterest*> handles(count, nullptr);
        for (Vorn::PointOfInterest*& handle : handles)
            m_Manager->Add(handle);
        return handles;
    }

    unsigned IndexOf(const Vorn::PointOfInterest* record) const
    {
        // The distance from the start of the pool, which has a meaning only for a pointer into it;
        // check for null first.
        return static_cast<unsigned>(record - m_Manager->GetPool().data());
    }

    Vorn::PointOfInterestManager* m_Manager = nullptr;
};

TEST_F(PointOfInterestTest, AddHandsOutAResetRecordAndAHeldHandleKeepsItsRecord)
{
    Vorn::PointOfInterest* handle = nullptr;
    m_Manager->Add(handle);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(IndexOf(handle), 0u);
    EXPECT_FALSE(handle->Free);
    EXPECT_EQ(handle->PositionOffset, Math::Vec3(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(handle->Priority, 0u);
    // A negative time means that the record does not expire, as the count-down test below shows.
    EXPECT_EQ(handle->RemainingTime, -1.0f);
    EXPECT_EQ(handle->Zoom, 1.0f);
    EXPECT_TRUE(handle->IsValid());

    handle->Priority = 7;
    handle->NoBlend = true;
    handle->SetPosition(Math::Vec3(1.0f, 2.0f, 3.0f), 42);
    // The fields were changed first so that the second Add has something to reset. The handle must
    // keep its address, and the two counters staying at 1 show that no second record was used up.
    Vorn::PointOfInterest* const same = handle;
    m_Manager->Add(handle);
    EXPECT_EQ(handle, same);
    EXPECT_EQ(handle->Priority, 0u) << "reset";
    EXPECT_FALSE(handle->NoBlend);
    EXPECT_EQ(handle->PositionEntity, 0u);
    EXPECT_EQ(m_Manager->GetFirstFree(), 1u);
    EXPECT_EQ(m_Manager->GetHighWater(), 1u);
}

TEST_F(PointOfInterestTest, AFullPoolLogsAndStillFindsARecordGivenBack)
{
    // Uses up the whole pool, so the next Add has nothing to give and leaves the handle null.
    std::vector<Vorn::PointOfInterest*> handles = AddMany(256);
    EXPECT_EQ(m_Manager->GetHighWater(), 256u);
    TestSupport::LogCapture log;
    Vorn::PointOfInterest* extra = nullptr;
    m_Manager->Add(extra);
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(log.Text(), "FATAL ERROR> Too many points of interest\n");

    m_Manager->Remove(handles[10]);
    EXPECT_EQ(handles[10], nullptr);
    EXPECT_EQ(m_Manager->GetFirstFree(), 10u);
    log.Clear();
    m_Manager->Add(extra);
    // The message comes although record 10 is free, and the call still succeeds. A caller
    // therefore has to look at the handle, not at the log, to learn whether it got a record.
    EXPECT_EQ(log.Text(), "FATAL ERROR> Too many points of interest\n") << "the search goes on";
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(IndexOf(extra), 10u);
    // Record 11 is still in use here, so the first-free index is only where the next search starts
    // and no promise that the record there is free.
    EXPECT_EQ(m_Manager->GetFirstFree(), 11u);
}

TEST_F(PointOfInterestTest, RemovingLowersTheHighWaterMarkOnlyAtItsTop)
{
    struct Case
    {
        const char* What;
        std::vector<unsigned> Removed; // in this order, out of 5 records
        unsigned HighWater;
        unsigned FirstFree;
        unsigned NextIndex;
    };
    // In the third row, removing 3 leaves the mark at 5, and removing 4 then lowers it to 4, not
    // to 3, although record 3 is free as well. In the fourth row each removal is at the top in its
    // turn, so the mark goes 5, 4, 3. The first-free index drops to the lowest record removed in
    // all four rows.
    const Case cases[] = {
        {"the top record", {4}, 4, 4, 4},
        {"a record below the top", {2}, 5, 2, 2},
        {"below first, then the top: one step only", {3, 4}, 4, 3, 3},
        {"the top, then below it", {4, 3}, 3, 3, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        // Returns the pool to its empty state, so the five new records take the indices 0 to 4
        // again.
        m_Manager->Clear();
        std::vector<Vorn::PointOfInterest*> handles = AddMany(5);
        for (unsigned index : c.Removed)
            m_Manager->Remove(handles[index]);
        EXPECT_EQ(m_Manager->GetHighWater(), c.HighWater);
        EXPECT_EQ(m_Manager->GetFirstFree(), c.FirstFree);
        Vorn::PointOfInterest* next = nullptr;
        m_Manager->Add(next);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(IndexOf(next), c.NextIndex);
    }
}

TEST_F(PointOfInterestTest, ARecordCountsDownAndEndsInactive)
{
    struct Case
    {
        float Remaining;
        float Dt;
        std::uint32_t Priority;
        float RemainingAfter;
    };
    // A record ends only when its time falls strictly below zero: 50 - 60 = -10 makes it inactive
    // and sets the time to -1, while 50 - 50 = 0 leaves its priority at 3.
    const Case cases[] = {
        {0.0f, 20.0f, Vorn::PointOfInterest::Inactive, -1.0f}, // 0 - dt < 0
        {0.0f, 0.0f, 3, 0.0f},
        {-1.0f, 1e6f, 3, -1.0f}, // never expires
        {50.0f, 20.0f, 3, 30.0f},
        {50.0f, 50.0f, 3, 0.0f}, // ended, not yet inactive
        {50.0f, 60.0f, Vorn::PointOfInterest::Inactive, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Remaining << " by " << c.Dt);
        m_Manager->Clear();
        Vorn::PointOfInterest* handle = nullptr;
        m_Manager->Add(handle);
        handle->SetPriority(3);
        handle->RemainingTime = c.Remaining;
        m_Manager->Update(c.Dt);
        // Read through the same handle: a record that ends is marked by its priority, and its
        // owner's handle is not set to null.
        EXPECT_EQ(handle->Priority, c.Priority);
        EXPECT_EQ(handle->RemainingTime, c.RemainingAfter);
    }
}

TEST_F(PointOfInterestTest, ClearFreesEveryRecordButLeavesTheHandles)
{
    std::vector<Vorn::PointOfInterest*> handles = AddMany(3);
    handles[1]->RemainingTime = 10.0f;
    TestSupport::LogCapture log;
    m_Manager->Clear();
    EXPECT_EQ(log.Text(), "Clearing Point of Interest Manager...\n");
    EXPECT_NE(handles[0], nullptr);
    EXPECT_TRUE(handles[0]->Free);
    EXPECT_FALSE(handles[0]->IsValid());
    EXPECT_EQ(m_Manager->GetHighWater(), 0u);
    // A record still in use would go from 10 to -10 here and end with a time of -1.
    m_Manager->Update(20.0f);
    EXPECT_EQ(handles[1]->RemainingTime, 10.0f) << "free records are not updated";
    Vorn::PointOfInterest* next = nullptr;
    m_Manager->Add(next);
    // The old handle and the new one now point to the same record, so owners have to drop their
    // handles when the manager is cleared.
    EXPECT_EQ(next, handles[0]);
}

TEST_F(PointOfInterestTest, AHandleOutsideThePoolIsLoggedAndNothingIsWritten)
{
    Vorn::PointOfInterest outside;
    // Marked as in use, so that its address is the only thing wrong with it.
    outside.Free = false;
    outside.Priority = 5;
    Vorn::PointOfInterest* handle = &outside;
    TestSupport::LogCapture log;
    m_Manager->Remove(handle);
    m_Manager->Add(handle);
    // Refused as well, so the three calls give three log lines and the priority stays at 5.
    handle->SetPriority(9);
    EXPECT_EQ(log.Text(),
              "Invalid point of interest\nInvalid point of interest\nInvalid point of interest\n");
    EXPECT_EQ(handle, &outside);
    EXPECT_FALSE(outside.Free);
    EXPECT_EQ(outside.Priority, 5u);
    EXPECT_EQ(m_Manager->GetHighWater(), 0u);

    // A record given back and still written by its owner is logged, and the write goes on.
    Vorn::PointOfInterest* record = nullptr;
    m_Manager->Add(record);
    // Remove sets the handle it is given to null, so a copy is needed to reach the record
    // afterwards.
    Vorn::PointOfInterest* stale = record;
    m_Manager->Remove(record);
    log.Clear();
    stale->SetPriority(4);
    EXPECT_EQ(log.Text(), "Invalid point of interest\n");
    EXPECT_EQ(stale->Priority, 4u);
}

} // namespace
