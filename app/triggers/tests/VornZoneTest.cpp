/*
 * Plays a rectangular zone in a test game and checks where its body sits, whom it takes in, how it
 * keeps them inside, what it draws and which mini-level it finds. Creatures enter through touch
 * messages, and a later update of the zone corrects, releases or drops them. The zone's corner
 * stays at one fixed point, and expected values are given in the zone's own frame and mirrored in
 * x for a zone offset to the left. A zone has to be opened after its creatures are in, because an
 * open one accepts nobody.
 */
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Flatland/Geometry.h"
#include "Math/Color.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Quat.h"
#include "Math/Vec3.h"
#include "TestSupport/LogCapture.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/Character.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/VornObject.h"
#include "Vorn/VornZone.h"
#include "World2D/IShape.h"
#include "support/PieceRig.h"
#include "support/ZoneRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using TriggerTest::InGame;
using Vorn::Character;
using Vorn::VornZone;

// Answers the zone lookup by which side of a vertical line the point lies on.
class SplitGame : public GameTest::TestGame
{
public:
    // A point exactly on the line counts as right. Both ids start at -1, the answer for a point in
    // no mini-level.
    int GetMiniLevelZoneAt(const Math::Vec2& point) override { return point.x < SplitX ? LeftId : RightId; }

    float SplitX = 0.0f;
    int LeftId = -1;
    int RightId = -1;
};

// AddCreature counts upwards from here. The ids a test picks by hand start at 0x7E5A0101, well
// above the few creatures a test adds.
constexpr System::EntityId FirstCreature = 0x7E5A0001;

// The zone and the creatures share the scene's game unless a test passes its own. Creatures stay
// in the scene until the test ends, even when a loop replaces the zone.
class VornZoneTest : public testing::Test
{
protected:
    // A zone MaxDistance 20 by MaxHeight 12 with its corner at (10, 5).
    InGame<VornZone> PlayZone(bool offsetToLeft, GameTest::TestGame& game)
    {
        // Inst returns a more general type, hence the cast. The sizes and the side are set before
        // the zone is played, since its shape and position are worked out from them at that point.
        auto* zone = static_cast<VornZone*>(VornZone::Inst());
        zone->SetMaxDistance(20.0f);
        zone->SetMaxHeight(12.0f);
        zone->SetOffsetZoneToLeft(offsetToLeft);
        return m_Rig.Play(game, zone, Corner);
    }
    // Uses the scene's game, so that the zone meets the creatures made by AddCreature.
    InGame<VornZone> PlayZone(bool offsetToLeft = false) { return PlayZone(offsetToLeft, m_Scene.Game()); }

    Character& AddCreature(const Math::Vec2& position)
    {
        return m_Scene.AddCreature(position, FirstCreature + static_cast<System::EntityId>(m_Added++));
    }

    // The zone's local point in the world, for a zone whose first axis is negated or not.
    static Math::Vec2 ToWorld(const Math::Vec2& local, bool offsetToLeft)
    {
        // The local point (5, 3) becomes (15, 8), or (5, 8) when the zone is offset to the left.
        // It holds only for a zone that is not rotated.
        return Math::Vec2(Corner.x + (offsetToLeft ? -local.x : local.x), Corner.y + local.y);
    }
    static Math::Vec2 ToWorldDirection(const Math::Vec2& local, bool offsetToLeft)
    {
        // A direction is mirrored but not moved by the corner: (2, 0) becomes (-2, 0) for a zone
        // offset to the left.
        return Math::Vec2(offsetToLeft ? -local.x : local.x, local.y);
    }

    static bool Holds(const VornZone& zone, const Character& creature)
    {
        // The zone keeps ids and not pointers, so an entry can outlive its creature until the
        // zone's next update drops it.
        const VornZone::HeldList& held = zone.GetHeld();
        return std::find(held.begin(), held.end(), creature.GetId()) != held.end();
    }

    static inline const Math::Vec2 Corner{10.0f, 5.0f};

    TriggerTest::ZoneRig m_Rig;
    CharacterTest::WalkingScene m_Scene{m_Rig};
    int m_Added = 0;
};

// ---- the body

TEST_F(VornZoneTest, TheBodySitsOnTheBoxCentreWhileThePieceShowsItsCorner)
{
    for (bool left : {false, true})
    {
        SCOPED_TRACE(left ? "offset to the left" : "to the right");
        InGame<VornZone> zone = PlayZone(left);
        Vorn::VornObject* body = zone->GetMainObject();
        ASSERT_NE(body, nullptr);
        // Half of 20 by 12 is (10, 6), which gives (20, 11) in the world, or (0, 11) when offset
        // to the left.
        const Math::Vec2 centre = ToWorld(Math::Vec2(10.0f, 6.0f), left);
        EXPECT_NEAR(body->GetPosition().x, centre.x, 1e-4f);
        EXPECT_NEAR(body->GetPosition().y, centre.y, 1e-4f);
        // Piece and body report different positions on purpose: the piece stays at the corner
        // while the body, and so the collision box, is centred half the size away.
        EXPECT_NEAR(zone->GetWorldPosition().x, Corner.x, 1e-4f);
        EXPECT_NEAR(zone->GetWorldPosition().y, Corner.y, 1e-4f);
        ASSERT_NE(body->GetShape(), nullptr);
        EXPECT_EQ(body->GetShape()->GetType(), World2D::ShapeQuad);
        // The cast is valid because the shape type has just been compared with ShapeQuad.
        const auto* box = static_cast<const Flatland::Quad*>(body->GetGeometry());
        // Half extents, so 20 by 12 gives 10 and 6.
        EXPECT_EQ(box->GetHalfExtent(0), 10.0f);
        EXPECT_EQ(box->GetHalfExtent(1), 6.0f);
        EXPECT_EQ(body->GetResponseCallback(), &Vorn::PieceCollisionFilter);
        EXPECT_TRUE(body->IsFixed()) << "fixed again after the move";

        // This call empties the body it is given, so it comes last, after everything that needs
        // the shape.
        EXPECT_EQ(zone->CreateShapes(body), nullptr) << "a second call only clears the shape";
        EXPECT_EQ(body->GetShape(), nullptr);
    }
}

TEST_F(VornZoneTest, AStoredBodyOffsetStillLeavesTheBodyOnTheCentreAndThePieceOnItsCorner)
{
    // A zone turned a quarter round whose body is already offset: the piece moves by both offsets along
    // its axes, its body (which keeps the stored offset) lands on the box centre, and the first frame
    // brings the piece back to its corner.
    const Math::Vec3 stored(2.0f, 1.0f, 0.0f);
    for (bool left : {false, true})
    {
        SCOPED_TRACE(left ? "offset to the left" : "to the right");
        auto* zone = static_cast<VornZone*>(VornZone::Inst());
        zone->SetMaxDistance(20.0f);
        zone->SetMaxHeight(12.0f);
        zone->SetOffsetZoneToLeft(left);
        // Rotation and stored offset have to be in place before the zone is played, because
        // playing it works out the new offset from them.
        zone->SetRotation(
            Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(Math::Vec3(0.0f, 0.0f, 1.0f), 1.5707964f)));
        zone->SetModelOffset(stored);
        // The axes are read before playing, as the zone's transform changes when it is placed.
        const Math::Mat4 frame = zone->GetConcatTransform();
        const Math::Vec3 across = frame.GetVector(0), up = frame.GetVector(1);
        InGame<VornZone> played = m_Rig.Play(m_Scene.Game(), zone, Corner);

        // ToWorld assumes axes along the world's, so the centre is mirrored here and then laid out
        // along the turned axes. The stored offset does not appear in the sum, because the body
        // has to reach the centre whatever was stored.
        const Math::Vec2 centre(left ? -10.0f : 10.0f, 6.0f);
        const Math::Vec2 expected(Corner.x + centre.x * across.x + centre.y * up.x,
                                  Corner.y + centre.x * across.y + centre.y * up.y);
        Vorn::VornObject* body = played->GetMainObject();
        ASSERT_NE(body, nullptr);
        EXPECT_NEAR(body->GetPosition().x, expected.x, 1e-3f);
        EXPECT_NEAR(body->GetPosition().y, expected.y, 1e-3f);
        // The piece had been moved by both offsets, so this check fails if the first frame does
        // not bring it back.
        EXPECT_NEAR(played->GetWorldPosition().x, Corner.x, 1e-3f);
        EXPECT_NEAR(played->GetWorldPosition().y, Corner.y, 1e-3f);
    }
}

// ---- entries

TEST_F(VornZoneTest, ATouchingCreatureIsHeldOnce)
{
    InGame<VornZone> zone = PlayZone();
    Character& creature = AddCreature(Math::Vec2(15.0f, 8.0f));
    zone->ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
    // Touches can repeat while a creature stays in contact. The second one must not add the id
    // again, or the creature would be corrected and released twice.
    zone->ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
    // Stops the test when the size is wrong, because the next line reads the first element.
    ASSERT_EQ(zone->GetHeld().size(), 1u);
    EXPECT_EQ(zone->GetHeld()[0], creature.GetId());
}

struct EntryRow
{
    const char* Name;
    Vorn::CharacterGroup Group;
    bool Held;
};

const EntryRow EntryRows[] = {
    {"male", Vorn::CG_Male, true},
    {"female", Vorn::CG_Female, true},
    {"baby", Vorn::CG_Baby, true},
    {"bad guy", Vorn::CG_BadGuy, false},
    {"space character", Vorn::CG_SpaceCharacter, false},
};

// For each group, holding and contact are opposites: a creature that is taken in no longer
// collides with the zone, while one that is refused meets it as a solid box.
TEST_F(VornZoneTest, OnlyCreaturesToBeSavedAreTakenInAndTheZoneIsSolidForTheOthers)
{
    InGame<VornZone> zone = PlayZone();
    for (const EntryRow& row : EntryRows)
    {
        SCOPED_TRACE(row.Name);
        // Every row gets a new creature at the same place, so a creature held in an earlier row
        // cannot affect the result.
        Character& creature = AddCreature(Math::Vec2(15.0f, 8.0f));
        creature.SetGroup(row.Group);
        zone->ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
        EXPECT_EQ(Holds(*zone, creature), row.Held);
        EXPECT_EQ(zone->AcceptsContactWith(&creature), !row.Held) << "held ones move freely inside";
    }
}

TEST_F(VornZoneTest, ACreatureDrivenByAScriptedActionIsTakenInAtALaterTouch)
{
    InGame<VornZone> zone = PlayZone();
    Character& creature = AddCreature(Math::Vec2(15.0f, 8.0f));
    creature.StopMoveAnimation();
    // Guards the premise: if stopping the move animation did not count as scripted, the refusal
    // below would prove nothing.
    ASSERT_TRUE(creature.IsAnimationScripted());
    zone->ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
    EXPECT_FALSE(Holds(*zone, creature));
    // This creature is neither held nor blocked, unlike a bad guy, which is not held but collides.
    // The contact answer therefore cannot be derived from the held list alone.
    EXPECT_FALSE(zone->AcceptsContactWith(&creature)) << "a closed zone lets it through";

    // The refused touch leaves nothing behind, so the creature needs a new touch once its
    // animation is restored; the zone does not fetch it by itself.
    creature.RestoreMoveAnimation();
    zone->ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
    EXPECT_TRUE(Holds(*zone, creature));
}

TEST_F(VornZoneTest, ATouchWithoutARigidBodyTakesNothingIn)
{
    InGame<VornZone> zone = PlayZone();
    PieceTest::Owned<PieceTest::TestPiece> plain(m_Rig.NewPiece());
    // Two kinds of message without a rigid body: one with no sender at all, and one whose data is
    // a plain piece. Both have to be ignored without reading creature data from them.
    zone->ProcessMessage(0, TriggerTest::ZoneRig::Touch(nullptr));
    Msg::Message fromPlainPiece = TriggerTest::ZoneRig::Touch(nullptr);
    fromPlainPiece.SetVoidData(plain.get());
    zone->ProcessMessage(0, fromPlainPiece);
    EXPECT_TRUE(zone->GetHeld().empty());
}

// ---- corrections

struct CorrectionRow
{
    const char* Name;
    bool OffsetToLeft;
    bool Open;
    // Decides between two corrections: a grounded creature is put on the margin and stopped, while
    // an airborne one is moved a little further in and pushed back.
    bool Grounded;
    // In the zone's frame.
    Math::Vec2 Position, Velocity;
    bool StillHeld;
    // Rows in which the zone does nothing repeat the starting values here.
    Math::Vec2 ExpectedPosition, ExpectedVelocity;
};

// R = 1.1 for the creatures' circle of diameter 2.
const CorrectionRow CorrectionRows[] = {
    {"past the right margin of a closed zone: in by 0.2 with a push left",
     false,
     false,
     false,
     {19.5f, 3.0f},
     {2.0f, 0.0f},
     true,
     {18.7f, 3.0f},
     {-1.0f, 0.0f}},
    {"grounded at the right margin: at the margin, still",
     false,
     false,
     true,
     {19.5f, 3.0f},
     {2.0f, 0.0f},
     true,
     {18.9f, 3.0f},
     {0.0f, 0.0f}},
    {"moving inward beyond the right edge is left alone",
     false,
     false,
     false,
     {19.5f, 3.0f},
     {-2.0f, 0.0f},
     true,
     {19.5f, 3.0f},
     {-2.0f, 0.0f}},
    {"past the left margin",
     false,
     false,
     false,
     {0.5f, 3.0f},
     {-1.0f, 0.0f},
     true,
     {1.3f, 3.0f},
     {1.0f, 0.0f}},
    {"through the top", false, false, false, {5.0f, 11.5f}, {0.0f, 1.0f}, true, {5.0f, 10.7f}, {0.0f, -1.0f}},
    {"more than 1.0 below the bottom: back at -1.0 with an upward push",
     false,
     false,
     false,
     {5.0f, -1.5f},
     {0.0f, -1.0f},
     true,
     {5.0f, -0.8f},
     {0.0f, 1.0f}},
    {"grounded below the bottom: at -1.0, still",
     false,
     false,
     true,
     {5.0f, -1.5f},
     {0.0f, -1.0f},
     true,
     {5.0f, -1.0f},
     {0.0f, 0.0f}},
    {"down to -1.0 it is free",
     false,
     false,
     false,
     {5.0f, -0.5f},
     {0.0f, -1.0f},
     true,
     {5.0f, -0.5f},
     {0.0f, -1.0f}},
    {"open: partly out by the right is left alone",
     false,
     true,
     false,
     {20.5f, 3.0f},
     {2.0f, 0.0f},
     true,
     {20.5f, 3.0f},
     {2.0f, 0.0f}},
    {"open: wholly out by the right is released",
     false,
     true,
     false,
     {21.5f, 3.0f},
     {2.0f, 0.0f},
     false,
     {21.5f, 3.0f},
     {2.0f, 0.0f}},
    {"open: the left still holds",
     false,
     true,
     false,
     {0.5f, 3.0f},
     {-1.0f, 0.0f},
     true,
     {1.3f, 3.0f},
     {1.0f, 0.0f}},
    {"offset left, closed: its own left holds",
     true,
     false,
     false,
     {0.5f, 3.0f},
     {-1.0f, 0.0f},
     true,
     {1.3f, 3.0f},
     {1.0f, 0.0f}},
    {"offset left, open: wholly out by the left is released",
     true,
     true,
     false,
     {-1.5f, 3.0f},
     {-2.0f, 0.0f},
     false,
     {-1.5f, 3.0f},
     {-2.0f, 0.0f}},
    {"offset left, open: partly out is left alone",
     true,
     true,
     false,
     {-0.5f, 3.0f},
     {-2.0f, 0.0f},
     true,
     {-0.5f, 3.0f},
     {-2.0f, 0.0f}},
    {"offset left, open: the right still holds",
     true,
     true,
     false,
     {19.5f, 3.0f},
     {2.0f, 0.0f},
     true,
     {18.7f, 3.0f},
     {-1.0f, 0.0f}},
};

// Opens the zone the way its subclasses do.
struct ZoneOpener : VornZone
{
    // Static and given any zone, so the tests can open an ordinary VornZone without creating an
    // object of this type.
    static void OpenZone(VornZone& zone)
    {
        // Open cannot be named through VornZone from here, but the using declaration makes it
        // reachable through this struct. The pointer still has the type of a VornZone member, so
        // it applies to a plain zone.
        void (VornZone::*open)() = &ZoneOpener::Open;
        (zone.*open)();
    }
    using VornZone::Open;
};

// The right margin is 20 - 1.1 = 18.9: grounded creatures stop there, airborne ones go 0.2 further
// to 18.7 and leave at speed 1. The left gives 1.1 + 0.2 = 1.3 and the top 12 - 1.1 - 0.2 = 10.7.
// Below, the limit is -1.0, so -0.8. Leaving an open zone takes a full radius beyond the edge:
// 21.5 is past 21.1, 20.5 is not.
TEST_F(VornZoneTest, HeldCreaturesAreKeptInsideAndLeaveOnlyWhollyByTheExitSide)
{
    for (const CorrectionRow& row : CorrectionRows)
    {
        SCOPED_TRACE(row.Name);
        InGame<VornZone> zone = PlayZone(row.OffsetToLeft);
        // Enters well inside, at the local point (5, 3), and is moved to the row's position only
        // once it is held.
        Character& creature = AddCreature(ToWorld(Math::Vec2(5.0f, 3.0f), row.OffsetToLeft));
        zone->ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
        ASSERT_TRUE(Holds(*zone, creature));
        // Opened only now, because an open zone would have refused the touch above. In the world
        // the exit is the right-hand edge for both offsets: the local right normally, and the
        // local left when x is mirrored.
        if (row.Open)
            ZoneOpener::OpenZone(*zone);
        const Math::Vec2 start = ToWorld(row.Position, row.OffsetToLeft);
        creature.Teleport(&start, nullptr);
        // Velocity and ground state are set after the teleport, so they are the values the zone's
        // update meets.
        creature.SetLinearVelocity(ToWorldDirection(row.Velocity, row.OffsetToLeft), Vorn::PR_None);
        creature.SetGroundState(row.Grounded ? Character::Resting : Character::Airborne);

        // Only the zone is updated and no physics step runs, so any change in position or velocity
        // comes from the zone's correction.
        zone->Update(20.0f);

        EXPECT_EQ(Holds(*zone, creature), row.StillHeld);
        const Math::Vec2 position = ToWorld(row.ExpectedPosition, row.OffsetToLeft);
        EXPECT_NEAR(creature.GetWorldPosition().x, position.x, 1e-4f);
        EXPECT_NEAR(creature.GetWorldPosition().y, position.y, 1e-4f);
        const Math::Vec2 velocity = ToWorldDirection(row.ExpectedVelocity, row.OffsetToLeft);
        EXPECT_NEAR(creature.GetLinearVelocity().x, velocity.x, 1e-4f);
        EXPECT_NEAR(creature.GetLinearVelocity().y, velocity.y, 1e-4f);
    }
}

TEST_F(VornZoneTest, AnOpenZoneTakesNoOneInAndIsSolidForCreaturesNotHeld)
{
    InGame<VornZone> zone = PlayZone();
    Character& creature = AddCreature(Math::Vec2(15.0f, 8.0f));
    ZoneOpener::OpenZone(*zone);
    zone->ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
    EXPECT_TRUE(zone->GetHeld().empty());
    // The same creature would pass freely into a closed zone's held list; with the zone open it
    // collides like any stranger.
    EXPECT_TRUE(zone->AcceptsContactWith(&creature));
}

TEST_F(VornZoneTest, CreaturesDestroyedInOneStepAreAllDroppedEachWithItsWarning)
{
    InGame<VornZone> zone = PlayZone();
    std::vector<Character*> gone;
    // Two neighbouring entries at the front of the list are the hard case: a loop that removes one
    // and then moves on would skip the second.
    for (System::EntityId id : {0x7E5A0101u, 0x7E5A0102u})
    {
        Character* creature = m_Rig.Register(m_Rig.NewCreature(Math::Vec2(15.0f, 8.0f)), id);
        m_Scene.Game().AddPiece(creature);
        zone->ProcessMessage(id, TriggerTest::ZoneRig::Touch(creature));
        gone.push_back(creature);
    }
    // Added last, so it has to move up to the front once the two before it are dropped.
    Character& stays = AddCreature(Math::Vec2(12.0f, 8.0f));
    zone->ProcessMessage(stays.GetId(), TriggerTest::ZoneRig::Touch(&stays));
    ASSERT_EQ(zone->GetHeld().size(), 3u);
    for (Character* creature : gone)
    {
        // The creatures leave the game before they are released, and the flush after the loop
        // completes the release, so by the time the zone updates their ids lead to nothing.
        m_Scene.Game().RemovePiece(creature);
        m_Rig.Manager().Release(creature->GetId(), true);
    }
    m_Rig.Manager().Flush();

    // Captures from here on, so only messages from the zone's update are counted.
    TestSupport::LogCapture log;
    zone->Update(20.0f);
    EXPECT_EQ(log.Count("WARNING> A character that was contained in a VornZone has been destroyed\n"), 2);
    ASSERT_EQ(zone->GetHeld().size(), 1u);
    EXPECT_EQ(zone->GetHeld()[0], stays.GetId());
}

// ---- the outline

struct ZoneOutlineRow
{
    const char* Name;
    bool OffsetToLeft;
    bool Open;
    // World coordinates, with the smaller x first even for the mirrored zone.
    float MinX, MaxX;
    Math::Color Color;
};

const ZoneOutlineRow ZoneOutlineRows[] = {
    {"closed: green", false, false, 10.0f, 30.0f, Math::Color(0.0f, 1.0f, 0.0f, 1.0f)},
    {"open: grey", false, true, 10.0f, 30.0f, Math::Color(0.5f, 0.5f, 0.5f, 1.0f)},
    {"offset to the left: it spans leftwards from the corner", true, false, -10.0f, 10.0f,
     Math::Color(0.0f, 1.0f, 0.0f, 1.0f)},
};

TEST_F(VornZoneTest, TheOutlineSpansTheZoneTenDeepAndShowsWhetherItIsOpen)
{
    using Utilities::GizmoDrawer;
    // One camera serves all rows; it is added outside the loop.
    Entities::Camera* camera = m_Rig.AddCamera(100.0f);
    for (const ZoneOutlineRow& row : ZoneOutlineRows)
    {
        SCOPED_TRACE(row.Name);
        InGame<VornZone> zone = PlayZone(row.OffsetToLeft);
        if (row.Open)
            ZoneOpener::OpenZone(*zone);
        // The drawer is shared by the whole program and keeps its shapes, so it is emptied before
        // each row. Otherwise the count of one would fail from the second row on.
        GizmoDrawer::Inst().Clear();
        zone->CameraUpdate(*camera, 0);
        const std::vector<GizmoDrawer::Shape>& shapes = GizmoDrawer::Inst().GetShapes();
        ASSERT_EQ(shapes.size(), 1u);
        const GizmoDrawer::Shape& box = shapes[0];
        EXPECT_EQ(box.Kind, GizmoDrawer::ShapeKind::Box);
        EXPECT_EQ(box.Colors[0], row.Color);
        // The box is stored as two local corners and a transform. Mirroring can swap which corner
        // is further left, so the checks take the minimum and maximum instead of relying on From
        // and To.
        const Math::Vec3 a = box.Transform.TransformPoint(box.From);
        const Math::Vec3 b = box.Transform.TransformPoint(box.To);
        EXPECT_NEAR(std::min(a.x, b.x), row.MinX, 1e-4f);
        EXPECT_NEAR(std::max(a.x, b.x), row.MaxX, 1e-4f);
        EXPECT_NEAR(std::min(a.y, b.y), 5.0f, 1e-4f);
        // The corner's y of 5 plus the height of 12.
        EXPECT_NEAR(std::max(a.y, b.y), 17.0f, 1e-4f);
        // Only the depth is checked, not where the box lies along z.
        EXPECT_NEAR(std::fabs(a.z - b.z), 10.0f, 1e-4f);
    }
}

// ---- the mini-level

struct LookupRow
{
    const char* Name;
    bool OffsetToLeft;
    // The ids on either side of the line; -1 means no mini-level there.
    int LeftId, RightId;
    int Expected;
    int Errors;
    // Set only when no corner finds a mini-level. A zone that is half outside takes the id it did
    // find, and neither message is logged.
    bool NotContained;
};

// The zone's box spans x 10 to 30 (offset left: -10 to 10); the line runs through its middle.
const LookupRow LookupRows[] = {
    {"in one zone", false, 3, 3, 3, 0, false},
    {"in none", false, -1, -1, -1, 0, true},
    {"half outside", false, -1, 2, 2, 0, false},
    {"across two: the last corner wins, an error for each differing one", false, 1, 2, 2, 7, false},
    {"across two, offset left: its last corner lies on the left", true, 1, 2, 1, 7, false},
};

TEST_F(VornZoneTest, TheMiniLevelIsLearntFromTheCornersOfTheZone)
{
    for (const LookupRow& row : LookupRows)
    {
        SCOPED_TRACE(row.Name);
        SplitGame game;
        // The middle of the box is (10 + 30) / 2 = 20, or (-10 + 10) / 2 = 0 when offset to the
        // left, so both sides of the line hold corners.
        game.SplitX = row.OffsetToLeft ? 0.0f : 20.0f;
        game.LeftId = row.LeftId;
        game.RightId = row.RightId;
        // The lookup runs while the zone is being played, so the capture has to start before that.
        TestSupport::LogCapture log;
        // Declared after the game, so the zone is destroyed first, while the game it has to leave
        // still exists.
        InGame<VornZone> zone = PlayZone(row.OffsetToLeft, game);
        EXPECT_EQ(zone->GetMiniLevelId(), row.Expected);
        EXPECT_EQ(log.Count("ERROR> a VornZone is contained in more than one mini-level\n"), row.Errors);
        EXPECT_EQ(log.Contains("ERROR> a VornZone is not contained in any mini-level\n"), row.NotContained);
    }
}

} // namespace
