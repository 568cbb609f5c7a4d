/*
 * Exercises an animated piece through its public calls: a test sends it a message or calls a
 * setter, then reads the result from the piece or its blender tree. The main blender holds the
 * sequential blender, which mixes the move states, and gains a second node while a scripted action
 * runs. Messages reach the piece directly through ProcessMessage, so no game loop is involved.
 * Where logged text matters, a log capture has to be alive before the call that writes it.
 */
#include "Anim/AnimBlender.h"
#include "Entities/FSM.h"
#include "Msg/Message.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/Animated.h"
#include "Vorn/MoveState.h"
#include "Vorn/ScriptedActionPlayAnim.h"
#include "Vorn/ScriptedSequence.h"
#include "support/CharacterRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using CharacterTest::AnimatedPtr;
using Vorn::Animated;

// The animation the piece's running action plays first, or "" without one.
std::string PlayedAnimation(const Animated& piece)
{
    // A piece without an action gives a null pointer, which dynamic_cast passes on as null, so
    // that case and an action that is no sequence both end in "".
    auto* sequence = dynamic_cast<Vorn::ScriptedSequence*>(piece.GetScriptedAction());
    if (!sequence || sequence->GetActions().empty())
        return "";
    auto* play = dynamic_cast<Vorn::ScriptedActionPlayAnim*>(sequence->GetActions()[0]);
    return play ? play->GetAnimation() : "";
}

class AnimatedTest : public testing::Test
{
protected:
    CharacterTest::CharacterRig m_Rig;
};

TEST_F(AnimatedTest, TheMoveMachineTakesThePairsOfStatesItCanMake)
{
    // The capture starts before the piece is built, because the errors are logged while its list
    // of names is read.
    TestSupport::LogCapture log;
    // Names are read in twos, state name then class name: nine strings give four pairs and leave
    // "odd" over. "idle" comes twice, the second time with its class in lower case.
    AnimatedPtr piece = m_Rig.NewAnimated(
        {"idle", "MoveState", "walk", "NoSuchState", "piece", "Animated", "idle", "movestate", "odd"});
    EXPECT_TRUE(log.Contains("ERROR> Can't instantiate a MoveState from name \"NoSuchState\"\n"));
    EXPECT_TRUE(log.Contains("ERROR> Can't instantiate a MoveState from name \"Animated\"\n"))
        << "a class that is no move state";
    EXPECT_TRUE(piece->HasMoveState("idle"));
    EXPECT_FALSE(piece->HasMoveState("walk"));
    EXPECT_FALSE(piece->HasMoveState("piece"));
    EXPECT_FALSE(piece->HasMoveState("odd")) << "an unpaired last name";
    EXPECT_EQ(piece->GetMoveStateName(), "idle") << "the first state added is current";
    ASSERT_NE(piece->GetCurrentMoveState(), nullptr);
    EXPECT_EQ(piece->GetMoves()->GetOwner(), piece.get());

    // A switch to a name the machine lacks changes nothing.
    piece->ChangeMoveState("nowhere", true);
    EXPECT_EQ(piece->GetMoveStateName(), "idle");
}

TEST_F(AnimatedTest, LaunchesOfTheFlyingKindsSwitchToFlying)
{
    struct Row
    {
        std::int32_t Cause;
        const char* Expected;
    };
    const Row rows[] = {
        {Vorn::PR_None, "normal"}, {Vorn::PR_Flying, "flying"},    {Vorn::PR_Wind, "normal"},
        {Vorn::PR_Fire, "normal"}, {Vorn::PR_Explosion, "flying"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Cause);
        // A switch to "flying" lasts, so each row needs its own piece, which starts in "normal",
        // the first state added.
        AnimatedPtr piece = m_Rig.NewAnimated({"normal", "MoveState", "flying", "MoveState"});
        piece->OnVelocitySet(row.Cause);
        EXPECT_EQ(piece->GetMoveStateName(), row.Expected);
    }
    // Without a "flying" state nothing happens.
    AnimatedPtr walker = m_Rig.NewAnimated({"normal", "MoveState"});
    walker->OnVelocitySet(Vorn::PR_Flying);
    EXPECT_EQ(walker->GetMoveStateName(), "normal");
}

TEST_F(AnimatedTest, AHitPlaysTheAnimationOfItsSector)
{
    Animated::HitTable table;
    for (int i = 0; i < 4; ++i)
        table[static_cast<std::size_t>(i)].Name = "sector" + std::to_string(i);
    struct Row
    {
        const char* Case;
        // Headings run from +z toward +x. Forward {0, 0, -1} has heading pi and a hit along +x has
        // pi/2, so w = pi - pi/2 = pi/2 and entry 2 plays; forward {0, 0, 1} has heading 0, which
        // gives w = -pi/2 and entry 0.
        Math::Vec3 Forward;
        // x is the sideways part and y the vertical one. A y of -0.7 counts as from above and -0.5
        // does not; when x is 0 or as small as 0.0001 there is no side to choose a sector by, so
        // nothing plays.
        Math::Vec2 Direction;
        const char* Expected;
    };
    // The heading of a hit from the side is pi/2 for +x and -pi/2 for -x; w = forward's heading - the hit's.
    const Row rows[] = {
        {"w = 0", {1, 0, 0}, {1, 0}, "sector1"},
        {"w = pi/2", {0, 0, -1}, {1, 0}, "sector2"},
        {"w = -pi/2", {0, 0, 1}, {1, 0}, "sector0"},
        {"w = pi", {-1, 0, 0}, {1, 0}, "sector3"},
        {"w = -pi/2 from the other side", {-1, 0, 0}, {-1, 0}, "sector1"},
        {"from above", {0, 0, 1}, {0.0f, -0.7f}, "from_above"},
        {"from above, leaning", {0, 0, 1}, {0.7f, -0.71f}, "from_above"},
        {"below and straight", {0, 0, 1}, {0.0f, -0.5f}, ""},
        {"straight up", {0, 0, 1}, {0.0001f, 1.0f}, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Case);
        AnimatedPtr piece = m_Rig.NewAnimated();
        Math::Mat4 transform;
        transform.SetVector(2, row.Forward);
        piece->SetTransform(transform);
        // The same table fills both table arguments, so the expected name depends on the sector
        // alone.
        piece->Damage(row.Direction, Math::Vec2(0.0f, 0.0f), "from_above", table, table);
        EXPECT_EQ(PlayedAnimation(*piece), row.Expected);
    }
}

TEST_F(AnimatedTest, TheScriptedActionSlotBlendsOnlyWhatRuns)
{
    AnimatedPtr piece = m_Rig.NewAnimated({"idle", "MoveState"});
    Anim::AnimBlender* main = piece->GetMainBlender();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->GetNumChildren(), 1u) << "the sequential blender";

    // An empty sequence is done at its start: nothing is blended, and the next update ends it.
    piece->SetScriptedAction(new Vorn::ScriptedSequence(), true);
    EXPECT_EQ(main->GetNumChildren(), 1u);
    // The slot keeps the finished sequence until an update clears it, so a filled slot does not
    // mean that something is blended.
    EXPECT_NE(piece->GetScriptedAction(), nullptr);

    piece->PlayAnimThenState("wave", false, true, System::TString(), false);
    ASSERT_NE(piece->GetScriptedAction(), nullptr);
    EXPECT_EQ(main->GetNumChildren(), 2u);
    Vorn::IScriptedAction* running = piece->GetScriptedAction();
    // The running action again changes nothing.
    piece->SetScriptedAction(running, true);
    EXPECT_EQ(piece->GetScriptedAction(), running);
    EXPECT_EQ(main->GetNumChildren(), 2u);

    // Ended, its node fades out and leaves; the move animation is back.
    piece->SetScriptedAction(nullptr, true);
    EXPECT_EQ(piece->GetScriptedAction(), nullptr);
    EXPECT_FALSE(piece->IsLocked());
}

TEST_F(AnimatedTest, ALockMessageLocksAndAScriptedAnimationShowsAsScripted)
{
    AnimatedPtr piece = m_Rig.NewAnimated({"idle", "MoveState"});
    EXPECT_FALSE(piece->IsAnimationScripted());
    // The message's number sets the lock: 3 locks and 0 takes the lock away again. A locked piece
    // counts as scripted even with no action in its slot.
    Msg::Message lock(Animated::LockMessage);
    lock.SetIntData(3);
    piece->ProcessMessage(0, lock);
    EXPECT_TRUE(piece->IsLocked());
    EXPECT_FALSE(piece->IsAvailable());
    EXPECT_TRUE(piece->IsAnimationScripted());
    lock.SetIntData(0);
    piece->ProcessMessage(0, lock);
    EXPECT_FALSE(piece->IsAnimationScripted());

    // A sequence keeping the move animation suppressed counts as scripted, with the debug line.
    piece->PlayAnimThenState("wave", false, true, System::TString(), true);
    // The capture starts only here, so the text it finds comes from the question below, not from
    // starting the sequence.
    TestSupport::LogCapture log;
    EXPECT_TRUE(piece->IsAnimationScripted());
    EXPECT_TRUE(log.Contains("DEBUG> ???\n"));
}

TEST_F(AnimatedTest, AMoveChangeCrossFadesTheStatesBlenders)
{
    AnimatedPtr piece = m_Rig.NewAnimated({"idle", "MoveState", "normal", "MoveState"});
    Anim::AnimBlender* sequential = piece->GetSequentialBlender();
    // The casts hold because both states were made from the class name "MoveState"; the assertion
    // below stops the test before a null is used.
    auto* idle = static_cast<Vorn::MoveState*>(piece->GetMoves()->GetState("idle"));
    auto* normal = static_cast<Vorn::MoveState*>(piece->GetMoves()->GetState("normal"));
    ASSERT_TRUE(idle && normal);

    Msg::Message changed(Animated::MoveChangedMessage);
    // The text is the new state's name, a colon, then the previous state's name. With nothing
    // after the colon there is no state to fade out, as for the first state.
    changed.SetStringData("idle:");
    piece->ProcessMessage(0, changed);
    EXPECT_TRUE(idle->GetBlender()->IsUsed()) << "the first state blends in at once";

    changed.SetStringData("normal:idle");
    piece->ProcessMessage(0, changed);
    EXPECT_TRUE(normal->GetBlender()->IsUsed());
    bool idleStillHeld = false;
    for (std::size_t i = 0; i < sequential->GetNumChildren(); ++i)
        idleStillHeld |= sequential->GetChild(i) == idle->GetBlender();
    EXPECT_TRUE(idleStillHeld) << "the previous state fades out over its blend-out time";
    // One update of 1000 is longer than the blend-out time, so the fade ends and the blender
    // leaves the children.
    sequential->Update(1000.0f);
    for (std::size_t i = 0; i < sequential->GetNumChildren(); ++i)
        EXPECT_NE(sequential->GetChild(i), idle->GetBlender()) << "gone once faded";

    // Names the machine lacks change nothing.
    const std::size_t children = sequential->GetNumChildren();
    changed.SetStringData("nowhere:neither");
    piece->ProcessMessage(0, changed);
    EXPECT_EQ(sequential->GetNumChildren(), children);
}

TEST_F(AnimatedTest, EffectsAreKeptByIdAndUnknownIdsDoNothing)
{
    AnimatedPtr piece = m_Rig.NewAnimated();
    Math::Mat4 offset;
    offset.SetPosition(Math::Vec3(1.0f, 2.0f, 3.0f));
    const std::uint32_t id = piece->AddEffect("sparks", System::FourCC("HAND"), offset, false);
    const std::uint32_t other = piece->AddEffect("smoke", System::FourCC("NULL"), Math::Mat4::Identity, true);
    EXPECT_NE(id, other);
    ASSERT_EQ(piece->GetAttachedEffects().size(), 2u);
    const Animated::AttachedEffect& record = piece->GetAttachedEffects().at(id);
    EXPECT_EQ(record.Name, "sparks");
    EXPECT_FALSE(record.Visible);
    EXPECT_FLOAT_EQ(record.Offset.GetPosition().y, 2.0f);

    piece->SetEffectMatrix(id, Math::Mat4::Identity);
    piece->SetEffectVisible(id, true);
    EXPECT_TRUE(piece->GetAttachedEffects().at(id).Visible);
    EXPECT_FLOAT_EQ(piece->GetAttachedEffects().at(id).Offset.GetPosition().y, 0.0f);
    // The sum of both ids plus 1 matches neither of them, and the size check below shows that the
    // setters add no record for an unknown id.
    piece->SetEffectVisible(id + other + 1, false);
    piece->SetEffectMatrix(id + other + 1, offset);
    EXPECT_EQ(piece->GetAttachedEffects().size(), 2u);

    piece->QueueOneShotEffect("puff", System::FourCC("FOOT"));
    ASSERT_EQ(piece->GetOneShotEffects().size(), 1u);
    EXPECT_EQ(piece->GetOneShotEffects()[0].Name, "puff");
}

TEST_F(AnimatedTest, ThePropertiesHaveTheirDefaults)
{
    AnimatedPtr piece = m_Rig.NewAnimated();
    // The default of -1 leaves the store volume unused, while 0 further down counts as a real
    // setting and turns it on.
    EXPECT_FLOAT_EQ(piece->GetStoreVolume(), -1.0f) << "outside its editor range";
    EXPECT_FALSE(piece->UsesStoreVolume());
    EXPECT_FLOAT_EQ(piece->GetMinFlySpeed(), 10.0f);
    EXPECT_FLOAT_EQ(piece->GetSequencialBlendDuration(), 250.0f);
    EXPECT_FLOAT_EQ(piece->GetPoiTouchInitialSize().x, 50.0f);
    EXPECT_TRUE(piece->GetUsesObjects());
    System::TString text;
    EXPECT_TRUE(piece->GetProperty(System::TString("StoreVolume"), &text));
    piece->SetStoreVolume(0.0f);
    EXPECT_TRUE(piece->UsesStoreVolume());
    EXPECT_TRUE(piece->CanBeLaunched()) << "a circle nobody holds";
    piece->SetHolder(42);
    EXPECT_FALSE(piece->CanBeLaunched());
}

} // namespace
