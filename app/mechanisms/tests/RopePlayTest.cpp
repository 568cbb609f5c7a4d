// Ropes in play on the real physics: a rope fixed at both ends carries a crate; overloaded it breaks, drops
// from its ends and fades away but for its first segment; an impact break of a rope whose hinges cannot
// break fades it without letting go of its ends; creatures are offered the lower segments that nobody holds;
// those who let go together fly off with their mean velocity, bent towards the first target helper that
// accepts the throw; the segments are laid out again 1 / density apart; a rope of no length builds nothing.
#include "Entities/EntitiesManager.h"
#include "Flatland/World.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Rope.h"
#include "Vorn/TargetHelper.h"
#include "Vorn/VornObject.h"
#include "support/LevelPlay.h"
#include "support/MechanismRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace RopePlayTests
{

using Vorn::Rope;

constexpr System::EntityId RopeId = 0x4B0E1001;
constexpr System::EntityId Load = 0x4B0E1002;
constexpr System::EntityId Other = 0x4B0E1003;
// The middle of the bridge, which therefore spans x from -50 to -30 at height 30.
const Math::Vec2 Placed(-40.0f, 30.0f);

Rope& FindRope()
{
    // As with FindBody, nothing is checked: the id must belong to a piece of this type in the
    // level being played.
    return *static_cast<Rope*>(Entities::EntitiesManager::Inst().QueryEntity(RopeId));
}

Vorn::DynamicBody& FindBody(System::EntityId id)
{
    return *static_cast<Vorn::DynamicBody*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

// A 20-unit bridge of 20 segments at Placed, its ends hinged to the world.
Rope& AddBridge(GameTest::LevelBuilder& builder, float breakForce, bool keepEnds)
{
    auto* rope = static_cast<Rope*>(Rope::Inst());
    rope->SetVector(Math::Vec2(20.0f, 0.0f));
    rope->SetSegmentDensity(1.0f);
    rope->SetStartFixed(true);
    rope->SetEndFixed(true);
    // A force of 0 gives hinges that cannot break, which the tests use when they need the rope to
    // stay whole.
    rope->SetBreakForce(breakForce);
    rope->SetDontFadeExtremities(keepEnds);
    rope->SetDensity(1.0f);
    rope->SetCollisionMask(GameTest::LevelBuilder::BodyMask(RopeId));
    // The cue is attached so that CountPlays can tell how often the rope announced a break.
    MechanismTest::GiveCues(*rope, {"breaks"});
    // Callers may still change the rope after this, as some tests do with its vector and density,
    // because the segments are only built when play starts.
    builder.AddPiece(rope, RopeId, Placed);
    return *rope;
}

// A test builds its level through Play, finds the rope and the crates by id, and then steps the
// game or calls the rope's own methods in the order the game would. References to pieces hold for
// one level only and are fetched again after each Play.
class RopePlayTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }

    void Play(std::function<void(GameTest::LevelBuilder&)> extras)
    {
        MechanismTest::SetExtras(std::move(extras));
        m_Play = std::make_unique<GameTest::LevelPlay>(m_Rig.Rig(), &MechanismTest::BuildWithExtras);
        m_Play->Play();
    }

    void StopPlay()
    {
        // Play has to end before its level is cleared, and the level has to be empty before the
        // next row adds pieces with the same ids. With m_Play null, TearDown has nothing left to
        // stop.
        m_Play->Stop();
        m_Rig.Rig().ClearLevel();
        m_Play.reset();
    }

    void TearDown() override
    {
        // This reaches the tests that never stop play themselves and those that a failed assertion
        // ended in the middle of a row.
        if (m_Play)
            m_Play->Stop();
    }

    MechanismTest::MechanismRig m_Rig;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
    TestSupport::LogCapture m_Log;
};

TEST_F(RopePlayTest, ABridgeFixedAtBothEndsCarriesACrateAndTheGameListsIt)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddBridge(builder, 0.0f, true);
            builder.AddCrate(Load, Placed + Math::Vec2(0.0f, 3.0f), Math::Vec2(2.0f, 2.0f));
        });
    Rope& rope = FindRope();
    ASSERT_EQ(rope.GetObjects().size(), 20u);
    ASSERT_EQ(m_Play->Game().GetRopes().size(), 1u);
    EXPECT_EQ(m_Play->Game().GetRopes()[0], &rope);
    // Segment ids are the index plus one, so a segment can still be recognised after others have
    // gone from the list. The pointer's segment is the middle one, 20 / 2 = 10.
    EXPECT_EQ(rope.GetObjects()[0]->GetId(), 1);
    EXPECT_EQ(rope.GetObjects()[19]->GetId(), 20);
    EXPECT_EQ(rope.GetGrabObject(), rope.GetObjects()[10]);
    m_Play->Steps(150);
    const float crateY = FindBody(Load).GetWorldPosition().y;
    // The crate starts at height 33. Below 20 it would have fallen through; at 33 or above the
    // bridge would not have given at all.
    EXPECT_GT(crateY, 20.0f) << "the crate rests on the bridge";
    EXPECT_LT(crateY, 33.0f) << "and the bridge gave under it";
    EXPECT_FALSE(rope.IsBroken());
    // The first of the unit-long segments starts at -50, so its centre belongs at -49.5.
    EXPECT_NEAR(rope.GetObjects()[0]->GetPosition().x, -49.5f, 0.5f)
        << "the first segment hangs at its start";
    EXPECT_EQ(m_Rig.CountPlays(rope, "breaks"), 0);
}

TEST_F(RopePlayTest, AnOverloadedBridgeBreaksOnceDropsItsEndsAndFadesButForItsFirstSegment)
{
    for (bool keepEnds : {false, true})
    {
        SCOPED_TRACE(keepEnds ? "ends kept opaque" : "ends fade");
        Play(
            [keepEnds](GameTest::LevelBuilder& builder)
            {
                AddBridge(builder, 40.0f, keepEnds);
                Vorn::DynamicBody& crate =
                    builder.AddCrate(Load, Placed + Math::Vec2(0.0f, 6.0f), Math::Vec2(4.0f, 4.0f));
                // The extra density is what overloads hinges limited to 40.
                crate.SetDensity(20.0f);
            });
        Rope& rope = FindRope();
        bool broken = false;
        // Stepping stops at the first update that reports the break, so the anchoring is checked
        // at that moment and not after the fade. The limit of 100 steps keeps a rope that holds
        // from looping forever.
        for (int i = 0; i < 100 && !broken; ++i)
        {
            m_Play->Step();
            broken = rope.IsBroken();
        }
        ASSERT_TRUE(broken);
        EXPECT_FALSE(rope.GetIsAnchored());
        // Long enough for the fade to finish, after which the faded segments are gone from the
        // list.
        m_Play->Steps(150);
        EXPECT_GE(m_Rig.CountPlays(rope, "breaks"), 1);
        EXPECT_EQ(rope.GetAlpha(), 0.0f);
        const auto& left = rope.GetObjects();
        // The first segment is kept in both cases; the last one stays too only if the ends do not
        // fade.
        ASSERT_EQ(left.size(), keepEnds ? 2u : 1u);
        EXPECT_EQ(left[0]->GetId(), 1);
        EXPECT_EQ(rope.GetGrabObject(), left[0]) << "the pointer's segment went: the first takes its place";
        EXPECT_LT(FindBody(Load).GetWorldPosition().y, 20.0f) << "the crate fell through";
        // A kept end has its own opacity of 1 even though the rope's alpha has already reached 0.
        EXPECT_EQ(rope.GetSegmentAlpha(0), keepEnds ? 1.0f : 0.0f);
        m_Play->Stop();
        m_Rig.Rig().ClearLevel();
        m_Play.reset();
    }
}

TEST_F(RopePlayTest, ABreakOfARopeWithoutBreakableHingesFadesItWhileItsEndsHold)
{
    Play([](GameTest::LevelBuilder& builder) { AddBridge(builder, 0.0f, false); });
    Rope& rope = FindRope();
    m_Play->Steps(10);
    // No load can break these hinges, so the break is reported by hand, after ten updates in which
    // the bridge has taken its hanging shape.
    rope.OnJointBroken();
    m_Play->Steps(30);
    EXPECT_TRUE(rope.IsBroken());
    // After 30 updates the fade has begun but not ended, so the list of segments must still be
    // complete.
    EXPECT_GT(rope.GetAlpha(), 0.0f);
    EXPECT_LT(rope.GetAlpha(), 1.0f);
    ASSERT_EQ(rope.GetObjects().size(), 20u) << "nothing detached";
    const Math::Vec2 middle = rope.GetObjects()[10]->GetPosition();
    EXPECT_GT(middle.y, 20.0f) << "the rope still hangs from both ends";
}

TEST_F(RopePlayTest, CreaturesAreOfferedTheFreeSegmentsFromTheGrabRatioOn)
{
    const struct
    {
        float Ratio;
        unsigned First;
    } rows[] = {{0.5f, 10}, {1.0f, 19}, {0.0f, 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Ratio);
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                Rope& rope = AddBridge(builder, 0.0f, true);
                rope.SetCanBeGrabbed(true);
                rope.SetGrabRatio(row.Ratio);
                builder.AddCrate(Load, Math::Vec2(-20.0f, 10.0f), Math::Vec2(1.0f, 1.0f));
            });
        Rope& rope = FindRope();
        auto& segments = rope.GetObjects();
        for (unsigned i = 0; i < segments.size(); ++i)
        {
            Math::Vec2 grab;
            Vorn::VornObject* segment = nullptr;
            ASSERT_TRUE(rope.FindGrabPoint(segments[i]->GetPosition(), grab, segment));
            // The search starts at each segment's own centre. From one that is offered it must
            // find that segment itself; from one before the limit it must find the first offered
            // segment, which is the nearest.
            EXPECT_EQ(segment, segments[std::max(i, row.First)]) << i;
            EXPECT_EQ(grab, segment->GetPosition());
        }
        // A body joined to the first offered segment holds it.
        Vorn::VornObject* crate = FindBody(Load).GetMainObject();
        // The rope takes a segment as held when another body is joined to it, so a plain fixed
        // joint to the crate stands for a creature hanging there.
        dJointID held = m_Play->Game().GetPhysicsWorld().CreateFixedJoint(crate, segments[row.First]);
        Math::Vec2 grab;
        Vorn::VornObject* segment = nullptr;
        const bool offered = rope.FindGrabPoint(segments[row.First]->GetPosition(), grab, segment);
        if (row.Ratio == 1.0f)
        {
            EXPECT_FALSE(offered) << "the only offered segment is held";
        }
        else
        {
            ASSERT_TRUE(offered);
            // With the nearest segment taken, the search moves on to the next free one instead of
            // giving up.
            EXPECT_EQ(segment, segments[row.First + 1]);
        }
        // The test made this joint, so it removes it while the physics world and both bodies still
        // exist.
        dJointDestroy(held);
        m_Play->Stop();
        m_Rig.Rig().ClearLevel();
        m_Play.reset();
    }
}

TEST_F(RopePlayTest, CreaturesThatLetGoTogetherFlyOffWithTheirMeanVelocity)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddBridge(builder, 0.0f, true);
            builder.AddCrate(Load, Math::Vec2(-30.0f, 10.0f), Math::Vec2(1.0f, 1.0f));
            builder.AddCrate(Other, Math::Vec2(-25.0f, 10.0f), Math::Vec2(1.0f, 1.0f));
        });
    Rope& rope = FindRope();
    Vorn::DynamicBody& first = FindBody(Load);
    Vorn::DynamicBody& second = FindBody(Other);
    // The mean of (2, 0) and (0, 2) is (1, 1), which differs from both, so a creature keeping its
    // own velocity would show.
    first.SetLinearVelocity(Math::Vec2(2.0f, 0.0f), Vorn::PR_None);
    second.SetLinearVelocity(Math::Vec2(0.0f, 2.0f), Vorn::PR_None);
    rope.OnDetached(Load);
    rope.OnDetached(Other);
    // No piece has this id. It must not count towards the mean, which would otherwise be divided
    // by three and come to about 0.67.
    rope.OnDetached(0x4B0E1FFF);
    rope.Update(0.0f);
    EXPECT_EQ(first.GetLinearVelocity(), Math::Vec2(2.0f, 0.0f)) << "nobody is thrown before the feed";
    // Letting go works in two stages: OnDetached fills the pending list, FeedTransform hands it
    // over to the current one, and the next Update throws those listed and empties it. An Update
    // before the feed therefore changes nothing.
    rope.FeedTransform();
    EXPECT_TRUE(rope.GetPendingDetached().empty());
    rope.Update(0.0f);
    EXPECT_TRUE(rope.GetCurrentDetached().empty());
    for (Vorn::DynamicBody* body : {&first, &second})
    {
        EXPECT_NEAR(body->GetLinearVelocity().x, 1.0f, 1e-5f);
        EXPECT_NEAR(body->GetLinearVelocity().y, 1.0f, 1e-5f);
    }
}

// The downward pull the rope throws with.
float DownwardGravity(Rope& rope, Vorn::Game& game)
{
    Vorn::LevelContext* context = rope.GetContext();
    // The level's own gravity comes first and the game's is the fallback. The sign is turned so
    // that a downward pull is positive, as ThrowReaches expects.
    const Math::Vec2 g =
        context && context->CurrentLevel ? context->CurrentLevel->GetGravity() : game.GetGravity();
    return -g.y;
}

// Whether the throw from `from` at `v` passes within 0.05 of `to`.
bool ThrowReaches(const Math::Vec2& from, const Math::Vec2& v, float g, const Math::Vec2& to)
{
    // A throw that goes almost straight up has no usable time of arrival, and the division below
    // would blow up.
    if (std::fabs(v.x) < 1e-4f)
        return false;
    // The time comes from the sideways motion alone, and the height at that time is then compared.
    // With v = (10, 5), g = 10 and a target 10 to the right, t is 1 and the height is 5 - 5 = 0, a
    // hit. A target behind the throw gives a negative t and does not count.
    const float t = (to.x - from.x) / v.x;
    const float y = from.y + v.y * t - 0.5f * g * t * t;
    return t > 0.0f && std::fabs(y - to.y) < 0.05f;
}

TEST_F(RopePlayTest, ALetGoCreatureIsThrownTowardsTheFirstTargetHelperThatAcceptsTheThrow)
{
    struct Helper
    {
        Math::Vec2 Offset;
        float Tolerance;
    };
    // The tolerance decides whether a helper accepts: 0 turns this throw down and 1000 lets it
    // through. The first two helpers share a place, so they differ in nothing else.
    const Helper refuses{{20.0f, 0.0f}, 0.0f};
    const Helper closer{{20.0f, 0.0f}, 1000.0f};
    const Helper further{{30.0f, 5.0f}, 1000.0f};
    const struct
    {
        const char* Name;
        std::vector<Helper> Helpers;
        int Reached; // the helper the throw reaches; -1: none, the creature keeps its own velocity
    } rows[] = {
        {"none accepts", {refuses}, -1},
        {"the second accepts", {refuses, further}, 1},
        {"both accept: the first wins", {closer, further}, 0},
        {"both accept the other way round", {further, closer}, 0},
    };
    // The helpers are made directly from their class and not through the level builder, so the
    // class is registered before the first Inst.
    Vorn::TargetHelper::RegClass();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Name);
        Play(
            [](GameTest::LevelBuilder& builder)
            {
                AddBridge(builder, 0.0f, true);
                builder.AddCrate(Load, Math::Vec2(-30.0f, 10.0f), Math::Vec2(1.0f, 1.0f));
            });
        Rope& rope = FindRope();
        Vorn::DynamicBody& crate = FindBody(Load);
        const Math::Vec2 own(10.0f, 10.0f);
        crate.SetLinearVelocity(own, Vorn::PR_None);
        // No step runs between here and the throw, so this is also the point the throw starts
        // from. Both the helpers' places and the check of the path are measured from it.
        const Math::Vec3 at = crate.GetWorldPosition();
        const Math::Vec2 from(at.x, at.y);
        std::vector<Vorn::TargetHelper*> helpers;
        for (const Helper& helper : row.Helpers)
        {
            auto* made = static_cast<Vorn::TargetHelper*>(Vorn::TargetHelper::Inst());
            made->SetSnapTolerance(helper.Tolerance);
            made->SetPosition(Math::Vec3(from.x + helper.Offset.x, from.y + helper.Offset.y, 0.0f));
            // The rope's list holds plain pointers, and these helpers do not belong to the level.
            // They must outlive play, so they are destroyed only after StopPlay.
            rope.GetTargetHelpers().push_back(made);
            helpers.push_back(made);
        }
        rope.OnDetached(Load);
        rope.FeedTransform();
        rope.Update(0.0f);
        const Math::Vec2 thrown = crate.GetLinearVelocity();
        const float g = DownwardGravity(rope, m_Play->Game());
        if (row.Reached < 0)
        {
            // With a single creature the mean is its own velocity, which must come through
            // unchanged.
            EXPECT_NEAR(thrown.x, own.x, 1e-4f);
            EXPECT_NEAR(thrown.y, own.y, 1e-4f);
        }
        // Every helper is tested, not just the expected one: exactly the one at row.Reached may
        // lie on the path, and with -1 none may.
        for (std::size_t i = 0; i < row.Helpers.size(); ++i)
            EXPECT_EQ(ThrowReaches(from, thrown, g, from + row.Helpers[i].Offset),
                      static_cast<int>(i) == row.Reached)
                << i;
        StopPlay();
        for (Vorn::TargetHelper* helper : helpers)
            helper->Destruct(true);
    }
}

TEST_F(RopePlayTest, AThrowAwayFromItsHelperIsTriedAgainByDirection)
{
    Vorn::TargetHelper::RegClass();
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            AddBridge(builder, 0.0f, true);
            builder.AddCrate(Load, Math::Vec2(-30.0f, 10.0f), Math::Vec2(1.0f, 1.0f));
        });
    Rope& rope = FindRope();
    Vorn::DynamicBody& crate = FindBody(Load);
    crate.SetLinearVelocity(Math::Vec2(10.0f, 5.0f), Vorn::PR_None);
    auto* behind = static_cast<Vorn::TargetHelper*>(Vorn::TargetHelper::Inst());
    const Math::Vec3 at = crate.GetWorldPosition();
    // The creature moves right at 10 and the helper lies 20 to its left, so the time of arrival
    // would be -2: no change of speed alone can reach it, and the rope has to try another
    // direction.
    behind->SetPosition(Math::Vec3(at.x - 20.0f, at.y, 0.0f));
    rope.GetTargetHelpers().push_back(behind);
    m_Log.Clear();
    rope.OnDetached(Load);
    rope.FeedTransform();
    rope.Update(0.0f);
    EXPECT_EQ(
        m_Log.Count("DEBUG> Can't adjust velocity length to reach rope target, trying with direction\n"), 1);
    EXPECT_EQ(rope.GetTargetHelpers().size(), 1u);
    StopPlay();
    behind->Destruct(true);
}

TEST_F(RopePlayTest, ResettingLaysTheSegmentsFromTheStartOneOverTheDensityApart)
{
    const struct
    {
        float Density;
        bool EndFixed;
    } rows[] = {{1.0f, false}, {0.5f, false}, {1.0f, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.Density << (row.EndFixed ? " end fixed" : ""));
        Play(
            [&row](GameTest::LevelBuilder& builder)
            {
                Rope& rope = AddBridge(builder, 0.0f, true);
                // These settings replace those of AddBridge before the segments are built. The
                // rope is 10 long, so it starts at -45 and has 10 or, at density 0.5, 5 segments.
                rope.SetVector(Math::Vec2(10.0f, 0.0f));
                rope.SetSegmentDensity(row.Density);
                rope.SetEndFixed(row.EndFixed);
            });
        Rope& rope = FindRope();
        auto& segments = rope.GetObjects();
        ASSERT_EQ(segments.size(), static_cast<std::size_t>(10.0f * row.Density));
        const Math::Vec2 before = segments[1]->GetPosition();
        // One segment is lifted out of line, so that a reset which does something can be told from
        // one that leaves the rope alone.
        segments[1]->SetPosition(before + Math::Vec2(0.0f, 3.0f));
        rope.ResetSegmentPositions();
        if (row.EndFixed)
        {
            EXPECT_EQ(segments[1]->GetPosition(), before + Math::Vec2(0.0f, 3.0f))
                << "a rope fixed at its end stays";
        }
        else
        {
            // Each segment keeps its direction; its centre lies half a spacing on from the last one's end.
            Math::Vec2 end(Placed.x - 5.0f, Placed.y);
            for (std::size_t i = 0; i < segments.size(); ++i)
            {
                // Half the spacing is 0.5 at density 1 and 1.0 at density 0.5. The first centre is
                // therefore half a spacing from the start, and end then moves on by a whole
                // spacing for the next segment.
                const Math::Vec2 half = segments[i]->GetGeometry()->GetDirection() * (0.5f / row.Density);
                EXPECT_NEAR((segments[i]->GetPosition() - (end + half)).Length(), 0.0f, 1e-3f) << i;
                end = end + half * 2.0f;
            }
        }
        StopPlay();
    }
}

TEST_F(RopePlayTest, ARopeOfNoLengthBuildsNothingAndOffersNothing)
{
    // The middle value is not zero but still too short to count as a length. NaN is included
    // because it fails every ordinary comparison, so a plain test for a small length would let it
    // pass.
    for (float x : {0.0f, 0.0005f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(x);
        // The capture lasts for the whole test, so it is cleared for each row to let the count of
        // 1 below hold.
        m_Log.Clear();
        Play(
            [x](GameTest::LevelBuilder& builder)
            {
                Rope& rope = AddBridge(builder, 10.0f, true);
                rope.SetVector(Math::Vec2(x, 0.0f));
                // Grabbing and anchoring are switched on so that the refusals below come from the
                // missing segments and not from the settings.
                rope.SetCanBeGrabbed(true);
                rope.SetIsAnchored(true);
            });
        Rope& rope = FindRope();
        EXPECT_TRUE(rope.GetObjects().empty());
        EXPECT_EQ(m_Log.Count("LEVEL DESIGN ERROR> "), 1);
        EXPECT_EQ(rope.GetInteractionType(), 0);
        EXPECT_FALSE(rope.CanBeGrabbed());
        Math::Vec2 grab;
        Vorn::VornObject* segment = nullptr;
        EXPECT_FALSE(rope.FindGrabPoint(Placed, grab, segment));
        // Updating must also cope with the empty list of segments. The pointer's place then falls
        // back to the rope's own position.
        m_Play->Steps(5);
        EXPECT_EQ(rope.GetGrabOffset().x, rope.GetWorldPosition().x);
        m_Play->Stop();
        m_Rig.Rig().ClearLevel();
        m_Play.reset();
    }
}

TEST_F(RopePlayTest, AHugeRopeIsCappedWithALevelDesignError)
{
    Play(
        [](GameTest::LevelBuilder& builder)
        {
            Rope& rope = AddBridge(builder, 0.0f, true);
            rope.SetStartFixed(false);
            rope.SetEndFixed(false);
            // At density 1 this length asks for 5000 segments, more than the cap allows. The rope
            // is still built, at the cap, and the error is logged once.
            rope.SetVector(Math::Vec2(5000.0f, 0.0f));
        });
    EXPECT_EQ(FindRope().GetObjects().size(), static_cast<std::size_t>(Rope::MaxSegments));
    EXPECT_EQ(m_Log.Count("LEVEL DESIGN ERROR> Rope "), 1);
}

} // namespace RopePlayTests
