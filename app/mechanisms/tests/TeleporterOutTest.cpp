// The teleporter exit in a test game over the real physics layer: where and how it throws a creature out,
// two creatures in one step, which pieces pass through it, and its colour.
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "Msg/Message.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/Swallower.h"
#include "Vorn/TeleporterOut.h"
#include "support/TeleportRig.h"

#include <gtest/gtest.h>

namespace TeleporterOutTests
{

using MechanismTest::KillJournalCreature;
using Vorn::TeleporterOut;

constexpr System::EntityId ExitId = 0x5A510001;
constexpr System::EntityId CrateId = 0x5A510002;
constexpr System::EntityId FirstCreature = 0x5A510010;
const Math::Vec2 Placed(30.0f, 10.0f);

// The exit turned by `quarters` quarter turns counter-clockwise about the view axis, at its place: its x
// axis along +y after one.
void Turn(TeleporterOut& exit, int quarters)
{
    Math::Mat4 turned = Math::Mat4::Identity;
    // The four directions in counter-clockwise order. The y axis is taken one entry further than
    // the x axis, which keeps the two at a right angle: one quarter gives x (0, 1, 0) and y (-1,
    // 0, 0). The remainder wraps the index, so three quarters take entry 3 for x and entry 0 for
    // y.
    const Math::Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    turned.SetVector(0, axes[quarters % 4]);
    turned.SetVector(1, axes[(quarters + 1) % 4]);
    // The matrix starts as identity, with its position at the origin, so without this line the
    // turn would also move the exit away from its place.
    turned.SetPosition(exit.GetTransform().GetPosition());
    exit.SetTransform(turned);
}

// No swallower takes part in these tests. A teleport is made by calling the exit's message handler
// directly, so its effects can be checked straight after the call, without stepping the scene.
class TeleporterOutTest : public testing::Test
{
protected:
    // The velocity is given in the exit's own axes and the turn is applied afterwards, so the
    // direction in the world depends on both.
    TeleporterOut& AddExit(const Math::Vec2& velocity, int quarters = 0)
    {
        TeleporterOut& exit =
            m_Scene.AddExit(ExitId, Placed, [velocity](TeleporterOut& e) { e.SetExitVelocity(velocity); });
        Turn(exit, quarters);
        return exit;
    }
    // A creature hidden inside a holder far away, as a swallower leaves it.
    KillJournalCreature& Swallowed(System::EntityId id)
    {
        KillJournalCreature& creature = m_Scene.AddCreature(id, Math::Vec2(-60.0f, 40.0f));
        creature.SetVisible(false);
        return creature;
    }
    static void Teleport(TeleporterOut& exit, const Vorn::Piece& creature)
    {
        // The message carries only the creature's id, so the exit has to look the creature up
        // itself and can find that it no longer exists.
        Msg::Message message(TeleporterOut::TeleportMessage);
        message.SetIntData(static_cast<int>(creature.GetId()));
        exit.OnTeleport(0, message);
    }

    MechanismTest::TeleportRig m_Rig;
    MechanismTest::TeleportScene m_Scene{m_Rig};
};

// The exit velocity turns with the exit. After one quarter the x axis points along +y, so (100, 0)
// becomes (0, 100); after two quarters both axes are reversed and (30, 40) becomes (-30, -40).
TEST_F(TeleporterOutTest, TheCreatureComesOutAtTheSpotPlusItsModelOffsetWithTheTurnedVelocity)
{
    const struct
    {
        const char* Name;
        Math::Vec2 Velocity;
        int Quarters;
        Math::Vec2 Expected;
    } rows[] = {
        {"straight", {100.0f, 0.0f}, 0, {100.0f, 0.0f}},
        {"turned a quarter", {100.0f, 0.0f}, 1, {0.0f, 100.0f}},
        {"upside down", {30.0f, 40.0f}, 2, {-30.0f, -40.0f}},
        {"dropped", {0.0f, 0.0f}, 0, {0.0f, 0.0f}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Name);
        MechanismTest::TeleportScene scene(m_Rig);
        TeleporterOut& exit =
            scene.AddExit(ExitId, Placed, [&row](TeleporterOut& e) { e.SetExitVelocity(row.Velocity); });
        Turn(exit, row.Quarters);
        KillJournalCreature& creature = scene.AddCreature(FirstCreature, Math::Vec2(-60.0f, 40.0f));
        creature.SetVisible(false);
        creature.SetModelOffset(Math::Vec3(0.0f, -1.0f, 0.0f));
        // A spin is given so that the zero expected below proves the exit clears it.
        creature.SetAngularVelocity(3.0f);
        // Read before the teleport, since the exit may change only x and y and must leave the
        // creature at its own depth.
        const float depth = creature.GetWorldPosition().z;
        Teleport(exit, creature);
        const Math::Vec3 spot = exit.GetExitMatrix().GetPosition();
        EXPECT_NEAR(creature.GetWorldPosition().x, spot.x, 1e-3f);
        EXPECT_NEAR(creature.GetWorldPosition().y, spot.y - 1.0f, 1e-3f) << "the model offset is added";
        EXPECT_FLOAT_EQ(creature.GetWorldPosition().z, depth) << "its own depth";
        EXPECT_NEAR(creature.GetLinearVelocity().x, row.Expected.x, 1e-3f);
        EXPECT_NEAR(creature.GetLinearVelocity().y, row.Expected.y, 1e-3f);
        EXPECT_FLOAT_EQ(creature.GetAngularVelocity(), 0.0f);
        EXPECT_TRUE(creature.GetVisible());
        EXPECT_EQ(creature.GetMoveStateName(), System::TString("falling"));
        EXPECT_EQ(m_Rig.CountPlays(exit, "teleports"), 1);
    }
}

// A quarter turn takes a point (a, b) to (-b, a). The tag lies straight above the exit's origin,
// so its height becomes a shift to the left and y stays at that of the exit.
TEST_F(TeleporterOutTest, TheSpotIsTheModelTagTurnedWithTheExit)
{
    TeleporterOut& exit = AddExit(Math::Vec2(0.0f, 0.0f), 1);
    const Math::Vec3 spot = exit.GetExitMatrix().GetPosition();
    EXPECT_NEAR(spot.x, Placed.x - MechanismTest::ExitSpotAt.y, 1e-4f);
    EXPECT_NEAR(spot.y, Placed.y, 1e-4f);
}

TEST_F(TeleporterOutTest, TwoCreaturesInOneStepBothComeOutAndTheExitsAnimationStartsOnce)
{
    TeleporterOut& exit = AddExit(Math::Vec2(10.0f, 0.0f));
    KillJournalCreature& first = Swallowed(FirstCreature);
    KillJournalCreature& second = Swallowed(FirstCreature + 1);
    Teleport(exit, first);
    // The pointer is kept to compare identity: a restart would put another action in its place.
    // The "teleports" plays are counted apart from the animation and go up once for each creature,
    // to 2.
    Vorn::IScriptedAction* playing = exit.GetScriptedAction();
    ASSERT_NE(playing, nullptr) << "its teleport animation";
    Teleport(exit, second);
    EXPECT_EQ(exit.GetScriptedAction(), playing) << "not restarted by the second";
    EXPECT_TRUE(first.GetVisible());
    EXPECT_TRUE(second.GetVisible());
    EXPECT_EQ(m_Rig.CountPlays(exit, "teleports"), 2);
}

// The id in the message belongs to no entity in the scene. The handler must give up before it
// starts the animation or plays anything.
TEST_F(TeleporterOutTest, ACreatureThatIsGoneIsIgnored)
{
    TeleporterOut& exit = AddExit(Math::Vec2(10.0f, 0.0f));
    Msg::Message message(TeleporterOut::TeleportMessage);
    message.SetIntData(static_cast<int>(FirstCreature + 7));
    exit.OnTeleport(0, message);
    EXPECT_EQ(exit.GetScriptedAction(), nullptr);
    EXPECT_EQ(m_Rig.CountPlays(exit, "teleports"), 0);
}

// The flag is changed on the same crate, so the exit has to ask the piece at each contact and may
// not remember an earlier answer.
TEST_F(TeleporterOutTest, PiecesThatPassOpenDoorsPassThroughTheExitAndOthersCollide)
{
    TeleporterOut& exit = AddExit(Math::Vec2(0.0f, 0.0f));
    Vorn::DynamicBody& crate = m_Scene.AddCrate(CrateId, Placed + Math::Vec2(0.0f, 6.0f));
    for (bool passes : {true, false})
    {
        crate.SetCanPassThroughOpenDoor(passes);
        EXPECT_EQ(exit.AcceptsContactWith(&crate), !passes);
    }
}

// An exit starts with index 0, red. After the change, sending to "Red" must fail as the scene has
// no other exit, and sending to "Blue" must succeed, which shows that the old colour is dropped as
// well as the new one added.
TEST_F(TeleporterOutTest, ChangingTheColourRecoloursTheExitAndChangesWhichSwallowersSendToIt)
{
    TeleporterOut& exit = AddExit(Math::Vec2(0.0f, 0.0f));
    KillJournalCreature& creature = Swallowed(FirstCreature);
    EXPECT_EQ(exit.GetColorIndex(), 0);
    exit.SetProperty("TeleportColor", System::TString("Blue"));
    EXPECT_EQ(exit.GetColorIndex(), 2) << "at once";
    EXPECT_FALSE(Vorn::SendToRandomPiece(&m_Scene.Game(), &creature, "Red"));
    EXPECT_TRUE(Vorn::SendToRandomPiece(&m_Scene.Game(), &creature, "Blue"));
}

} // namespace TeleporterOutTests
