/*
 * Exercises the ribbon trail in two layers. The first tests drive a bare Trail: Update adds or
 * moves elements, Advance fades them and drops dead ones, and Draw fills a batch. The fixture
 * tests then go through a piece, which builds its trail and batch in OnGameStart from the segment
 * count set before it, and queues the batch in the main display list. Time steps are 20
 * milliseconds, so the expected numbers follow from the settings in MadeTrail.
 */
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Piece.h"
#include "Vorn/Trail.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace
{

using Vorn::Trail;

// Points far enough apart that each adds an element.
void Feed(Trail& trail, int points)
{
    // Each call starts again at x = 0, so a second Feed lays its points over the earlier ones.
    for (int i = 0; i < points; ++i)
        trail.Update(Math::Vec3(10.0f * i, 0, 0), Math::Vec3(10.0f * i, 5, 0), 1.0f);
}

Trail MadeTrail(int capacity)
{
    Trail trail;
    trail.Init(capacity);
    trail.SetURange(Math::Vec2(0.25f, 0.75f));
    trail.SetVSpeed(2.0f);
    trail.SetFadeSpeed(1.0f);
    trail.SetMinDistanceSquared(1.0f);
    return trail;
}

TEST(TrailTest, AFullRingDropsItsOldestElements)
{
    Trail trail = MadeTrail(3);
    Feed(trail, 5);
    EXPECT_EQ(3, trail.GetCount());
    // Five points in three slots push out x = 0 and x = 10, so the start has moved on by two.
    // GetElement counts from the oldest element left, hence 20 at index 0 and 40 at index 2.
    EXPECT_EQ(2, trail.GetStart());
    EXPECT_FLOAT_EQ(20.0f, trail.GetElement(0).First[0]);
    EXPECT_FLOAT_EQ(40.0f, trail.GetElement(2).First[0]);
}

TEST(TrailTest, TheFirstElementStartsAtHalfAlphaAndTheNextOnesAtOne)
{
    Trail trail = MadeTrail(4);
    Feed(trail, 2);
    EXPECT_FLOAT_EQ(0.5f, trail.GetElement(0).Alpha);
    EXPECT_TRUE(trail.GetElement(0).IsFirst);
    EXPECT_FLOAT_EQ(1.0f, trail.GetElement(1).Alpha);
    EXPECT_FALSE(trail.GetElement(1).IsFirst);
    EXPECT_FLOAT_EQ(0.25f, trail.GetElement(1).FirstU);
    EXPECT_FLOAT_EQ(0.75f, trail.GetElement(1).SecondU);
}

TEST(TrailTest, ACloseFeedMovesTheNewestElementExceptAfterTheFirst)
{
    Trail trail = MadeTrail(4);
    trail.Update(Math::Vec3(0, 0, 0), Math::Vec3(0, 1, 0), 1.0f);
    // After the first element a second one is always added.
    trail.Update(Math::Vec3(0.1f, 0, 0), Math::Vec3(0.1f, 1, 0), 1.0f);
    ASSERT_EQ(2, trail.GetCount());
    // The move of 0.1 is 0.01 squared, under the minimum of 1, so the newest element is moved and
    // the count stays at 2. The weight of 0.5 passed here is not taken over.
    trail.Update(Math::Vec3(0.2f, 0, 0), Math::Vec3(0.2f, 1, 0), 0.5f);
    ASSERT_EQ(2, trail.GetCount());
    EXPECT_FLOAT_EQ(0.2f, trail.GetElement(1).First[0]);
    // Only the points move.
    EXPECT_FLOAT_EQ(1.0f, trail.GetElement(1).Weight);
}

TEST(TrailTest, AnElementFadesInFiftyStepsAndOneDeadElementStays)
{
    Trail trail = MadeTrail(8);
    Feed(trail, 3);
    int steps = 0;
    // The index is worked out anew on each pass because Advance shrinks the count. The limit of
    // 100 ends the loop if the alpha never reaches zero.
    while (trail.GetElement(trail.GetCount() - 1).Alpha > 0.0f && steps < 100)
    {
        trail.Advance(20.0f);
        ++steps;
    }
    // An alpha of 1.0 losing 0.02 a step needs 50 steps; the tolerance allows for rounding in the
    // repeated subtraction.
    EXPECT_NEAR(50, steps, 1);
    EXPECT_NEAR(0.04f * steps, trail.GetVOffset(), 1e-4f);
    // Everything is dead: the newest stays alone.
    EXPECT_EQ(1, trail.GetCount());
}

TEST(TrailTest, DeadElementsAtTheOldEndGoButTheLastBeforeALiveOne)
{
    Trail trail = MadeTrail(8);
    Feed(trail, 2);
    for (int i = 0; i < 30; ++i)
        trail.Advance(20.0f); // the first (0.5) is dead, the second at 0.4
    Feed(trail, 2);
    trail.Advance(20.0f);
    // The alphas are now about 0, 0.38, 0.98 and 0.98. The dead first element stays because its
    // neighbour is still alive.
    EXPECT_EQ(4, trail.GetCount());
    for (int i = 0; i < 25; ++i)
        trail.Advance(20.0f); // the second is dead too
    // After 25 more steps the second element is dead and the two newer ones stand near 0.48. The
    // first can go now, while the second stays as the last dead one before a live one.
    EXPECT_EQ(3, trail.GetCount());
    EXPECT_FLOAT_EQ(0.0f, trail.GetElement(0).Alpha);
    EXPECT_GT(trail.GetElement(1).Alpha, 0.0f);
}

TEST(TrailTest, OneElementDrawsNothingAndEndSegmentNeedsTwo)
{
    Trail trail = MadeTrail(4);
    Vorn::ColoredDrawBatch batch(8, 2, 0);
    Feed(trail, 1);
    EXPECT_FALSE(trail.Draw(batch));
    trail.EndSegment();
    EXPECT_FLOAT_EQ(1.0f, trail.GetElement(0).Weight);
    // This point equals the one already there, yet it is added, because the second element is
    // exempt from the minimum distance.
    Feed(trail, 1);
    EXPECT_TRUE(trail.Draw(batch));
    trail.EndSegment();
    EXPECT_FLOAT_EQ(0.0f, trail.GetElement(1).Weight);
}

TEST(TrailTest, AClearedTrailStaysEmpty)
{
    Trail trail = MadeTrail(4);
    Feed(trail, 3);
    trail.Clear();
    Feed(trail, 3);
    trail.Advance(20.0f);
    Vorn::ColoredDrawBatch batch(8, 2, 0);
    EXPECT_EQ(0, trail.GetCount());
    EXPECT_FALSE(trail.Draw(batch));
}

class PieceTrailTest : public testing::Test
{
protected:
    void SetUp() override { m_Piece = m_Rig.NewPiece(); }
    // The piece is not registered with a manager, so the test ends it itself, while the rig it was
    // made from still exists.
    void TearDown() override { m_Piece->Destruct(true); }

    PieceTest::PieceRig m_Rig;
    PieceTest::TestPiece* m_Piece = nullptr;
};

TEST_F(PieceTrailTest, NoSegmentsMakeNoTrail)
{
    m_Piece->OnGameStart(nullptr);
    EXPECT_EQ(nullptr, m_Piece->GetTrail());
    EXPECT_EQ(nullptr, m_Piece->GetTrailBatch());
    // Neither call has an expectation of its own; both must simply get by without a trail or a
    // batch.
    m_Piece->Update(20.0f);
    m_Piece->DrawTrail();
}

TEST_F(PieceTrailTest, TheTrailTakesThePropertiesAndTheEditorsBound)
{
    // The capture has to be in place before OnGameStart, which logs the warning when it cuts 2000
    // segments down to 1024. The batch then has two vertices per segment, 2048.
    TestSupport::LogCapture log;
    m_Piece->SetTrailNumSegs(2000);
    m_Piece->OnGameStart(nullptr);
    ASSERT_NE(nullptr, m_Piece->GetTrail());
    EXPECT_EQ(1024, m_Piece->GetTrail()->GetCapacity());
    EXPECT_EQ(2048u, m_Piece->GetTrailBatch()->GetMaxVertices());
    EXPECT_EQ(2u, m_Piece->GetTrailBatch()->GetMaxStateChanges());
    EXPECT_NE(std::string::npos, log.Text().find("WARNING> "));
}

TEST_F(PieceTrailTest, TheBatchGoesIntoTheMainListWhichRewindsItAfterTheFrame)
{
    New3D::DX8DisplayList& list = *New3D::DX8DisplayManager::Inst()->GetMainDisplayList();
    for (bool background : {false, true})
    {
        SCOPED_TRACE(background);
        m_Piece->SetBackground(background);
        m_Piece->SetTrailNumSegs(3);
        // On the second pass this starts the same piece again, and the trail must come out empty
        // although the first pass fed it.
        m_Piece->OnGameStart(nullptr);
        m_Piece->DrawTrail();
        EXPECT_EQ(0u, list.GetKeys(New3D::DX8DisplayList::Layer0).size() +
                          list.GetKeys(New3D::DX8DisplayList::Layer2).size())
            << "an empty trail queues nothing";
        Feed(*m_Piece->GetTrail(), 3);
        TestSupport::LogCapture log;
        // The batch holds two runs of the strip: a frame that did not rewind it would overflow it.
        for (int frame = 0; frame < 3; ++frame)
        {
            m_Piece->DrawTrail();
            const auto layer = background ? New3D::DX8DisplayList::Layer0 : New3D::DX8DisplayList::Layer2;
            ASSERT_EQ(1u, list.GetKeys(layer).size());
            const std::uint32_t key = list.GetKeys(layer)[0];
            // The key carries the layer from bit 26 upwards and the kind of blending in the two
            // bits below, where 2 stands for not opaque.
            EXPECT_EQ(static_cast<std::uint32_t>(layer), key >> 26);
            EXPECT_EQ(2u, (key >> 24) & 3) << "queued as not opaque";
            // Without this the second frame would find two keys in the layer instead of one.
            m_Rig.ClearLists();
        }
        EXPECT_EQ(std::string::npos, log.Text().find("ERROR> ")) << log.Text();
    }
}

TEST_F(PieceTrailTest, SwitchingOffEndsTheRibbonAndOnEmptiesIt)
{
    m_Piece->SetTrailNumSegs(8);
    m_Piece->OnGameStart(nullptr);
    m_Piece->SetTrailActive(true);
    Feed(*m_Piece->GetTrail(), 3);
    m_Piece->SetTrailActive(false);
    // Switching off sets the newest element's weight to 0 and keeps all three elements; only
    // switching on again empties the trail.
    EXPECT_FLOAT_EQ(0.0f, m_Piece->GetTrail()->GetElement(2).Weight);
    EXPECT_EQ(3, m_Piece->GetTrail()->GetCount());
    m_Piece->SetTrailActive(true);
    EXPECT_EQ(0, m_Piece->GetTrail()->GetCount());
    EXPECT_TRUE(m_Piece->GetTrailActive());
}

} // namespace
