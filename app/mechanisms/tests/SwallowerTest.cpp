// The swallower in a test game over the real physics layer: which pieces it takes and which bounce off,
// the draw into its mouth, the swallow driven by its animation's markers, the queue, the close timer, and
// where a swallowed creature goes: to an exit of its colour, or to its death.
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "System/Deterministic.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Enumerations.h"
#include "Vorn/PointOfInterest.h"
#include "Vorn/Swallower.h"
#include "Vorn/TeleporterOut.h"
#include "Vorn/VornObject.h"
#include "support/TeleportRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SwallowerTests
{

using MechanismTest::KillJournalCreature;
using Vorn::Swallower;

// The gap between the bases matters: creatures are numbered upward from FirstCreature and exits
// from FirstExit, so a scene has room for 16 creature ids (0x10 to 0x1F) before one would collide
// with the first exit.
constexpr System::EntityId SwallowerId = 0x5A500001;
constexpr System::EntityId CrateId = 0x5A500002;
constexpr System::EntityId FirstCreature = 0x5A500010;
constexpr System::EntityId FirstExit = 0x5A500020;
// Away from the origin on purpose, so that a position relative to the swallower and a position in
// the world differ by 20 in y and a test cannot mistake one for the other.
const Math::Vec2 Placed(0.0f, 20.0f);

// The tests touch a piece against the swallower by hand through TeleportScene::Touch, then advance
// time in steps and look at the result, so the moment of contact does not depend on how pieces
// fall. The member order is a rule: m_Scene is built from m_Rig, so the rig must be declared first
// and outlives it. Tests that loop over rows build a scene of their own on the same rig for each
// row, which lets them use the same ids again.
class SwallowerTest : public testing::Test
{
protected:
    // Settings go in through the callback, so a test gets back a swallower that already has them.
    // Without a callback the scene's own defaults stand.
    Swallower& AddSwallower(const std::function<void(Swallower&)>& setup = nullptr)
    {
        return m_Scene.AddSwallower(SwallowerId, Placed, setup);
    }
    // The offset is measured from the swallower, so a negative x means left of it. Ids follow the
    // order of the calls: the first creature gets FirstCreature, the next FirstCreature + 1, and
    // tests rely on this when they ask for kills by id.
    KillJournalCreature& AddCreature(const Math::Vec2& offset, Vorn::CharacterGroup group = Vorn::CG_Male)
    {
        KillJournalCreature& creature = m_Scene.AddCreature(
            FirstCreature + static_cast<System::EntityId>(m_Creatures++), Placed + offset);
        creature.SetGroup(group);
        return creature;
    }
    bool Exists(System::EntityId id) { return Entities::EntitiesManager::Inst().QueryEntity(id) != nullptr; }

    MechanismTest::TeleportRig m_Rig;
    MechanismTest::TeleportScene m_Scene{m_Rig};
    TestSupport::LogCapture m_Log;
    int m_Creatures = 0;
};

// Taking and colliding must be exact opposites for a creature: one that is both taken and bounced
// off, or neither, would fail here. The layer is changed on a living swallower, so it has to act
// at the next question and not only at creation.
TEST_F(SwallowerTest, EachLayerTakesItsGroupsAndRefusesTheOthers)
{
    const struct
    {
        Vorn::CharacterLayer Layer;
        bool TakesGood;
        // CL_Last is the row that takes nobody, so both creatures bounce off it.
        bool TakesBad;
    } rows[] = {{Vorn::CL_Good, true, false},
                {Vorn::CL_Bad, false, true},
                {Vorn::CL_All, true, true},
                {Vorn::CL_Last, false, false}};
    Swallower& swallower = AddSwallower();
    KillJournalCreature& good = AddCreature(Math::Vec2(-6.0f, 0.0f), Vorn::CG_SpaceCharacter);
    KillJournalCreature& bad = AddCreature(Math::Vec2(6.0f, 0.0f), Vorn::CG_BadGuy);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Layer);
        swallower.SetLayer(row.Layer);
        EXPECT_EQ(swallower.CanBeTouchedBy(&good), row.TakesGood);
        EXPECT_EQ(swallower.CanBeTouchedBy(&bad), row.TakesBad);
        EXPECT_EQ(swallower.AcceptsContactWith(&good), !row.TakesGood) << "what it refuses bounces off";
        EXPECT_EQ(swallower.AcceptsContactWith(&bad), !row.TakesBad);
    }
}

// Two kinds of refusal are checked: a piece that is no creature, and a creature that already has a
// holder. For both, the physical flag alone decides between colliding and passing through.
TEST_F(SwallowerTest, NoCreatureAndNoHeldCreatureIsTakenAndRefusedPiecesCollideOnlyWhenPhysical)
{
    Swallower& swallower = AddSwallower();
    Vorn::DynamicBody& crate = m_Scene.AddCrate(CrateId, Placed + Math::Vec2(0.0f, 8.0f));
    KillJournalCreature& held = AddCreature(Math::Vec2(-6.0f, 0.0f));
    // A holder id other than zero is enough to make the creature count as held; the test creates
    // no entity with this id.
    held.SetHolder(0x1234);
    EXPECT_FALSE(swallower.CanBeTouchedBy(&crate));
    EXPECT_FALSE(swallower.CanBeTouchedBy(&held)) << "a creature held by a forcer";
    for (bool physical : {true, false})
    {
        swallower.SetPhysical(physical);
        EXPECT_EQ(swallower.AcceptsContactWith(&crate), physical);
        EXPECT_EQ(swallower.AcceptsContactWith(&held), physical);
    }
    // The contact itself must respect the refusal too: a touch by the crate may neither make it
    // the target nor parent it.
    MechanismTest::TeleportScene::Touch(swallower, crate);
    EXPECT_EQ(swallower.GetTarget(), 0u);
    EXPECT_EQ(crate.GetParent(), 0u);
}

// Follows one creature through the whole swallow on a timeline counted from the touch: at 200 ms
// it is at the mouth and plays its eaten animation, by 300 ms it is hidden, and by 400 ms it is
// dead and the mouth is closed. The checks between the steps pin the order, so a marker handled
// too early or too late shows up.
TEST_F(SwallowerTest, ATakenCreatureIsDrawnIntoTheMouthSwallowedAndWithoutAnExitKilled)
{
    Swallower& swallower = AddSwallower();
    KillJournalCreature& creature = AddCreature(Math::Vec2(-3.0f, 1.0f));
    MechanismTest::TeleportScene::Touch(swallower, creature);
    EXPECT_EQ(creature.GetParent(), SwallowerId) << "parented at once";
    EXPECT_EQ(swallower.GetTarget(), creature.GetId());
    EXPECT_TRUE(swallower.IsDrawing());
    // The creature is on the left, at x -3, and no right swallow is set.
    EXPECT_FALSE(swallower.IsRightSide());
    EXPECT_EQ(swallower.GetSwallowState(), Swallower::Swallowing) << "no start animation: it opens";
    EXPECT_EQ(m_Rig.CountPlays(swallower, "opening"), 1);
    ASSERT_NE(swallower.GetPointOfInterest(), nullptr);
    EXPECT_EQ(swallower.GetPointOfInterest()->PositionEntity, SwallowerId);
    EXPECT_EQ(swallower.GetPointOfInterest()->Priority, 3u);
    EXPECT_FLOAT_EQ(swallower.GetPointOfInterest()->Zoom, 2.0f);
    EXPECT_FALSE(swallower.CanBeTouchedBy(&creature)) << "the target is not taken twice";

    m_Scene.Step(100.0f);
    // The transform is relative to the swallower once the creature is parented, so these are
    // offsets and not world positions. From x -3 towards 0, half the way is -1.5; from y 1 towards
    // the mouth at 2, it is 1.5.
    const Math::Vec3 halfWay = creature.GetTransform().GetPosition();
    EXPECT_NEAR(halfWay.x, -1.5f, 1e-3f) << "half of the 200 ms draw";
    EXPECT_NEAR(halfWay.y, 1.5f, 1e-3f);
    m_Scene.Step(100.0f);
    // Now the world position is read, so the swallower's place has to be added to the mouth's
    // offset. This proves that the parent's transform is really applied to the drawn creature.
    EXPECT_NEAR(creature.GetWorldPosition().x, Placed.x + MechanismTest::MouthAt.x, 1e-3f);
    EXPECT_NEAR(creature.GetWorldPosition().y, Placed.y + MechanismTest::MouthAt.y, 1e-3f);
    EXPECT_NE(creature.GetScriptedAction(), nullptr) << "\"Swallow\" plays its eaten animation";
    m_Scene.Steps(2, 50.0f);
    EXPECT_FALSE(creature.GetVisible()) << "hidden at \"swallowed\"";
    EXPECT_EQ(m_Rig.CountPlays(swallower, "swallowed"), 1);
    // Hiding and killing are separate markers: at this point the creature is invisible but must
    // still be alive, since an exit could yet take it.
    EXPECT_TRUE(m_Scene.KillsOf(creature.GetId()).empty());
    m_Scene.Steps(2, 50.0f);
    // The list has one entry, so the creature is killed exactly once. The kill is looked up by id,
    // so nothing here reads the creature after its death.
    EXPECT_EQ(m_Scene.KillsOf(FirstCreature), std::vector<int>{4}) << "no exit: killed at \"available\"";
    EXPECT_EQ(swallower.GetTarget(), 0u);
    EXPECT_EQ(swallower.GetSwallowState(), Swallower::Idle) << "no wait: it closes at once, no end animation";
    EXPECT_EQ(m_Rig.CountPlays(swallower, "closing"), 1);
    EXPECT_EQ(swallower.GetPointOfInterest(), nullptr);
}

// The queue flag decides what a busy swallower does with a second creature: without it the
// creature collides and stays free, with it the creature is parented at the touch and waits.
TEST_F(SwallowerTest, ASecondCreatureIsRefusedWithoutAQueueAndSwallowedAfterTheFirstWithOne)
{
    for (bool queues : {false, true})
    {
        SCOPED_TRACE(queues ? "queues" : "one at a time");
        MechanismTest::TeleportScene scene(m_Rig);
        Swallower& swallower =
            scene.AddSwallower(SwallowerId, Placed, [queues](Swallower& s) { s.SetQueuesTargets(queues); });
        KillJournalCreature& first = scene.AddCreature(FirstCreature, Placed + Math::Vec2(-3.0f, 0.0f));
        KillJournalCreature& second = scene.AddCreature(FirstCreature + 1, Placed + Math::Vec2(4.0f, 0.0f));
        MechanismTest::TeleportScene::Touch(swallower, first);
        EXPECT_EQ(swallower.CanBeTouchedBy(&second), queues);
        EXPECT_EQ(swallower.AcceptsContactWith(&second), !queues) << "refused, it collides";
        MechanismTest::TeleportScene::Touch(swallower, second);
        EXPECT_EQ(second.GetParent() == SwallowerId, queues);
        ASSERT_EQ(swallower.GetQueue().size(), queues ? 1u : 0u);
        // 500 ms are enough to finish the first swallow, which takes a little over 300 ms, but not
        // a second one after it. So the second creature is the target here and still alive.
        scene.Steps(10, 50.0f);
        EXPECT_EQ(scene.KillsOf(FirstCreature), std::vector<int>{4});
        if (!queues)
        {
            // Having bounced off, the second creature is not picked up when the mouth becomes
            // free; it would need a new touch.
            EXPECT_TRUE(scene.KillsOf(FirstCreature + 1).empty());
            continue;
        }
        EXPECT_EQ(swallower.GetTarget(), second.GetId()) << "the next one, once its draw has ended";
        EXPECT_FALSE(swallower.IsDrawing()) << "it is at the mouth already";
        // Becoming the target takes the creature out of the queue, so it is never in both places.
        EXPECT_TRUE(swallower.GetQueue().empty());
        scene.Steps(10, 50.0f);
        EXPECT_EQ(scene.KillsOf(FirstCreature + 1), std::vector<int>{4});
    }
}

// The right side needs both an x above zero and a right animation. At x 2 with "swallow_right" set
// the side is right; at x 2 without it the swallower falls back to the left; x 0 counts as left
// even with it.
TEST_F(SwallowerTest, ACreatureOnTheRightUsesTheRightSwallowWhenThereIsOneAndZeroIsLeft)
{
    const struct
    {
        float X;
        bool RightAnim;
        bool Right;
    } rows[] = {{2.0f, true, true}, {0.0f, true, false}, {-2.0f, true, false}, {2.0f, false, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.X);
        MechanismTest::TeleportScene scene(m_Rig);
        Swallower& swallower = scene.AddSwallower(SwallowerId, Placed,
                                                  [&row](Swallower& s)
                                                  {
                                                      if (row.RightAnim)
                                                          s.SetSwallowAnimRight("swallow_right");
                                                  });
        KillJournalCreature& creature = scene.AddCreature(FirstCreature, Placed + Math::Vec2(row.X, 0.0f));
        MechanismTest::TeleportScene::Touch(swallower, creature);
        // The side and the animation node are checked together, because a side flag that did not
        // choose the matching leaf would play the wrong swallow.
        EXPECT_EQ(swallower.IsRightSide(), row.Right);
        EXPECT_EQ(swallower.GetCurrentMoveNode(),
                  row.Right ? swallower.GetSwallowRightLeaf() : swallower.GetSwallowLeaf());
    }
}

// With a scale of 2, times are halved: the 200 ms draw takes 100 ms, the 600 ms wait 300 ms and
// the 100 ms start animation 50 ms.
TEST_F(SwallowerTest, TheSpeedScaleQuickensTheSwallowAnimationsAndShortensTheDrawAndTheWait)
{
    Swallower& swallower = AddSwallower(
        [](Swallower& s)
        {
            s.SetSpeedScale(2.0f);
            s.SetWaitForSwallowTime(600.0f);
            s.SetSwallowStartAnim("open");
            s.SetSwallowEndAnim("close");
        });
    EXPECT_FLOAT_EQ(swallower.GetSwallowLeaf()->GetSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(swallower.GetStartLeaf()->GetSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(swallower.GetEndLeaf()->GetSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(swallower.GetIdleLeaf()->GetSpeed(), 1.0f) << "the idle keeps its speed";
    KillJournalCreature& creature = AddCreature(Math::Vec2(-4.0f, 0.0f));
    MechanismTest::TeleportScene::Touch(swallower, creature);
    EXPECT_EQ(swallower.GetSwallowState(), Swallower::Starting) << "the start animation plays first";
    // One 50 ms step covers half of the draw, from x -4 to -2, and also the whole start animation.
    // The mouth therefore opens inside this step, the timer is set to 300, and the same step takes
    // off its 50, which leaves 250.
    m_Scene.Step(50.0f);
    EXPECT_NEAR(creature.GetTransform().GetPosition().x, -2.0f, 1e-3f) << "half of 200 / 2 ms";
    EXPECT_EQ(swallower.GetSwallowState(), Swallower::Swallowing) << "opened at the 100 ms start's end";
    EXPECT_FLOAT_EQ(swallower.GetCloseTimer(), 250.0f)
        << "600 / 2 from the opening, which the step's animation pass counted down after it";
}

// The wait is counted from the opening, not from the end of the swallow. With no start animation
// the mouth opens at the touch, so a wait of 500 ms closes it after 25 steps of 20 ms. Added to
// the swallow's own 320 ms it would be 41 steps.
TEST_F(SwallowerTest, AWaitKeepsTheMouthOpenThatLongAfterTheSwallowStartedWithoutOneItClosesAtOnce)
{
    const struct
    {
        float Wait;
        int StepsOpen; // 20 ms steps after the touch during which the mouth is still open
    } rows[] = {{0.0f, 16}, {500.0f, 25}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Wait);
        MechanismTest::TeleportScene scene(m_Rig);
        Swallower& swallower = scene.AddSwallower(
            SwallowerId, Placed, [&row](Swallower& s) { s.SetWaitForSwallowTime(row.Wait); });
        KillJournalCreature& creature = scene.AddCreature(FirstCreature, Placed + Math::Vec2(-3.0f, 0.0f));
        MechanismTest::TeleportScene::Touch(swallower, creature);
        int open = 0;
        // The limit of 40 steps ends the loop even if the mouth never closes; the check for Idle
        // below then fails instead of the test hanging.
        for (int step = 0; step < 40 && swallower.GetSwallowState() == Swallower::Swallowing; ++step)
        {
            scene.Step(20.0f);
            ++open;
        }
        EXPECT_NEAR(open, row.StepsOpen, 1);
        EXPECT_EQ(swallower.GetSwallowState(), Swallower::Idle);
        EXPECT_EQ(scene.KillsOf(FirstCreature), std::vector<int>{4});
    }
}

// Two red exits leave a real choice and the blue one is the wrong answer. The swallower's colour
// is not set, so the test also rests on its default being red.
TEST_F(SwallowerTest, ASwallowedCreatureComesOutOfAnExitOfItsColourAndTheSamePickOnAReplay)
{
    const auto swallowInto = [this](System::EntityId& chosen)
    {
        MechanismTest::TeleportScene scene(m_Rig);
        // Puts the deterministic source back to its start for each run, so both runs make the same
        // pick. Without it the second run would go on where the first one stopped and could choose
        // the other red exit.
        System::Deterministic::Reset();
        Swallower& swallower =
            scene.AddSwallower(SwallowerId, Placed, [](Swallower& s) { s.SetTeleports(true); });
        const Math::Vec2 exits[] = {{-40.0f, 20.0f}, {40.0f, 20.0f}, {0.0f, 60.0f}};
        for (int i = 0; i < 3; ++i)
            scene.AddExit(FirstExit + static_cast<System::EntityId>(i), exits[i],
                          [i](Vorn::TeleporterOut& exit) { exit.SetTeleportColor(i == 2 ? "Blue" : "Red"); });
        KillJournalCreature& creature = scene.AddCreature(FirstCreature, Placed + Math::Vec2(-3.0f, 0.0f));
        MechanismTest::TeleportScene::Touch(swallower, creature);
        // 400 ms go past the end of the swallow at about 320 ms, so the creature has already been
        // out for a few steps when it is examined.
        scene.Steps(20, 20.0f);
        EXPECT_TRUE(scene.KillsOf(FirstCreature).empty()) << "an exit took it";
        EXPECT_TRUE(creature.GetVisible());
        EXPECT_EQ(creature.GetParent(), 0u);
        const Math::Vec3 at = creature.GetWorldPosition();
        // Zero stands for no red exit found. Only the first two exits are searched, so a creature
        // at the blue one leaves this at zero and fails the check. The margin of 8 allows for
        // movement since it came out, and with the red exits 80 apart the two areas cannot
        // overlap.
        chosen = 0;
        for (int i = 0; i < 2; ++i)
            if (std::fabs(at.x - exits[i].x) < 8.0f && std::fabs(at.y - exits[i].y) < 8.0f)
                chosen = FirstExit + static_cast<System::EntityId>(i);
        EXPECT_NE(chosen, 0u) << "at a red exit: " << at.x << ", " << at.y;
    };
    System::EntityId first = 0;
    System::EntityId replayed = 0;
    swallowInto(first);
    swallowInto(replayed);
    EXPECT_EQ(first, replayed);
}

// The mouth matrix is relative to the swallower: its y is the mouth's own height, without the 20
// of the swallower's place. When the swallower is flipped, the matrix is expected to carry a
// further half turn about y.
TEST_F(SwallowerTest, AFlippedSwallowerDrawsToItsMouthTurnedHalfAboutY)
{
    Swallower& swallower = AddSwallower();
    const Math::Mat4 upright = swallower.GetMouthMatrix(nullptr);
    EXPECT_FALSE(swallower.IsFlipped());
    EXPECT_NEAR(upright.GetPosition().y, MechanismTest::MouthAt.y, 1e-5f);
    Math::Mat4 flipped = Math::Mat4::FromEuler(Math::Vec3(0.0f, 3.14159265f, 0.0f), 0);
    // The rotation matrix does not hold the swallower's place, so it is copied in; otherwise the
    // flip would also move the swallower.
    flipped.SetPosition(swallower.GetTransform().GetPosition());
    swallower.SetTransform(flipped);
    ASSERT_TRUE(swallower.IsFlipped());
    // The half turn is multiplied from the left. The order matters because the product of two
    // matrices changes when they are swapped.
    const Math::Mat4 expected = Math::Mat4::FromEuler(Math::Vec3(0.0f, 3.14159265f, 0.0f), 0) * upright;
    const Math::Mat4 mouth = swallower.GetMouthMatrix(nullptr);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(mouth(row, column), expected(row, column), 1e-5f) << row << "," << column;
}

// The missing tag is reported before anything is touched, and the swallower still works: the draw
// simply ends at its own origin.
TEST_F(SwallowerTest, AModelWithoutAMouthDrawsToTheOriginAndSaysSoOnce)
{
    Swallower& swallower = AddSwallower([](Swallower& s) { s.SetModel(System::TString("rock")); });
    EXPECT_EQ(m_Log.Count("has no mouth tag 'ATTA'"), 1);
    KillJournalCreature& creature = AddCreature(Math::Vec2(-3.0f, 0.0f));
    MechanismTest::TeleportScene::Touch(swallower, creature);
    // 200 ms is exactly the length of the draw. The creature is still parented then, so its
    // transform gives the offset from the swallower.
    m_Scene.Steps(10, 20.0f);
    EXPECT_NEAR(creature.GetTransform().GetPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(creature.GetTransform().GetPosition().y, 0.0f, 1e-4f);
    EXPECT_EQ(m_Log.Count("has no mouth tag 'ATTA'"), 1) << "not at every frame";
}

// The colour's index picks the entry in the effect list. Green is 1 and finds "green_fx"; Yellow
// is a known colour with index 3, but the list has only two entries, so nothing is queued; Purple
// is unknown and gives -1. A swallower that does not teleport gives -1 for any colour, even Green.
TEST_F(SwallowerTest, TheSwallowEffectOfTheColourIsQueuedOnlyForAKnownColourOfATeleportingSwallower)
{
    const struct
    {
        const char* Color;
        bool Teleports;
        int Index;
        bool Effect;
    } rows[] = {{"Green", true, 1, true},
                {"Yellow", true, 3, false},
                {"Green", false, -1, false},
                {"Purple", true, -1, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Color);
        MechanismTest::TeleportScene scene(m_Rig);
        Swallower& swallower = scene.AddSwallower(SwallowerId, Placed,
                                                  [&row](Swallower& s)
                                                  {
                                                      s.SetTeleports(row.Teleports);
                                                      s.SetTeleportColor(row.Color);
                                                      CF::ArrayOfStrings effects;
                                                      for (const char* effect : {"red_fx", "green_fx"})
                                                          effects.Append(effect);
                                                      s.SetSwallowEffects(effects);
                                                  });
        EXPECT_EQ(swallower.GetColorIndex(), row.Index);
        KillJournalCreature& creature = scene.AddCreature(FirstCreature, Placed + Math::Vec2(-3.0f, 0.0f));
        MechanismTest::TeleportScene::Touch(swallower, creature);
        // The empty check must come first, because back() on an empty container is undefined and
        // most rows queue nothing.
        const bool queued = !swallower.GetOneShotEffects().empty() &&
                            swallower.GetOneShotEffects().back().Name == System::TString("green_fx");
        EXPECT_EQ(queued, row.Effect);
    }
}

// Parenting has to act in the middle of a collision pass, yet must not carry out other requests
// that are waiting. If the touch flushed everything, the crate would be destroyed while the pass
// still used its physics object.
TEST_F(SwallowerTest, ATakeInDuringTheCollisionPassLeavesAReleaseAskedForEarlierToAfterThePass)
{
    Swallower& swallower = AddSwallower();
    KillJournalCreature& creature = AddCreature(Math::Vec2(-3.0f, 0.0f));
    Vorn::DynamicBody& crate = m_Scene.AddCrate(CrateId, Placed + Math::Vec2(0.0f, 8.0f));
    // Fetched before the release is asked for, as the pass would hold it, so that its owner can be
    // checked after the touch.
    Vorn::VornObject* walked = crate.GetMainObject();
    ASSERT_NE(walked, nullptr);
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.SetCollisionPass(true);
    entities.Release(CrateId, true);
    MechanismTest::TeleportScene::Touch(swallower, creature);
    EXPECT_EQ(creature.GetParent(), SwallowerId) << "the parenting is in force at once";
    // This has to be an ASSERT: if the crate were gone, the next line would read through a
    // dangling pointer.
    ASSERT_EQ(entities.QueryEntity(CrateId), &crate) << "the crate the pass still walks is alive";
    EXPECT_EQ(walked->GetOwner(), &crate);
    // The pass is ended before the flush, and only then is the release that was asked for carried
    // out.
    entities.SetCollisionPass(false);
    entities.Flush();
    EXPECT_EQ(entities.QueryEntity(CrateId), nullptr) << "released after the pass";
}

} // namespace SwallowerTests
