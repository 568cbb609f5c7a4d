/*
 * Drives a controller that steers an actor from inside the actor's animation callback: an update
 * changes the speed by 0.01 per ms, picks a move animation for that speed, advances its frame and
 * turns the actor toward a motion target. The fixture writes a small animation pack, loads it back
 * through the animation manager and registers a camera. A test then attaches a controller to an
 * actor, gives it a target or a joystick frame, updates the actor in steps of known length and
 * compares speed, frame, animation and placement with worked values. A second group covers how the
 * callback is installed, handed back and copied. The joystick fixture builds on the first one and
 * lets the stick supply the target.
 */
#include "Anim/AnimationFileWriter.h"
#include "Anim/AnimationManager.h"
#include "Entities/AnimationController.h"
#include "Input/DXInit.h"
#include "Input/DXJoystick.h"
#include "Input/InputManager.h"
#include "Math/Mat3.h"
#include "Utilities/GizmoDrawer.h"
#include "support/ActorRig.h"
#include "support/AnimTestKit.h"
#include "support/FormatRoundTrip.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Entities::Actor;
using Entities::AnimationController;
using Math::Vec3;

// Identifiers of the written animations.
enum AnimId : int
{
    // The ids count up from here, so walk is 102 and glide 107. The unknown id stands well apart
    // because no written animation may carry it.
    WaitId = 101,
    WalkId,
    JogId,
    RunId,
    SprintId,
    // 10 frames at 40 per second.
    ShortId,
    // Bone 0 glides 0.1 along z a frame, 20 frames at 30 per second.
    GlideId,
    UnknownId = 999
};

// A looping animation turning joint 1 about z, 30 frames a second.
Anim::AnimationDesc Swing(int id, const char* name, unsigned frames, float frameRate = 30.0f)
{
    // The two rotation keys sit on the first and last frame, 0 and 39 for 40 frames, so joint 1 is
    // off its rest pose as soon as the frame leaves 0. The frame counts of the move animations all
    // differ, which lets a test tell by the count alone which one is playing.
    Anim::AnimationDesc animation;
    animation.Id = static_cast<System::EntityId>(id);
    animation.Name = name;
    animation.NumFrames = frames;
    animation.FrameRate = frameRate;
    animation.Flags = Anim::FileFormat::AnimLoop | Anim::FileFormat::AnimBlending;
    animation.Tracks.push_back(
        AnimTest::RotationTrack(1, {0.0f, static_cast<float>(frames - 1)},
                                {Math::Quat::Identity, Math::Quat::FromAxisAngle(Vec3(0, 0, 1), 1.0f)}));
    return animation;
}

// The translation track is what gives this animation root motion; the other animations only turn
// joint 1 and leave the actor where it is. Its last key is at 20, not 19, so that 2 units over 20
// frames make exactly 0.1 a frame.
Anim::AnimationDesc Glide()
{
    Anim::AnimationDesc animation = Swing(GlideId, "glide", 20);
    animation.Tracks.push_back(AnimTest::ValueTrack(0, Anim::FileFormat::TrackTranslation, {0.0f, 20.0f},
                                                    {Vec3(0, 0, 0), Vec3(0, 0, 2)}));
    return animation;
}

// A quarter turn about y: z goes to +x, x to -z.
Math::Mat3 QuarterTurn()
{
    Math::Mat3 turn;
    turn.Set(0, 0, -1, 0, 1, 0, 1, 0, 0);
    return turn;
}

Math::Mat4 At(const Vec3& position, const Math::Mat3& rotation = Math::Mat3::Identity)
{
    return Math::Mat4(rotation, position);
}

// Rejects NaN as well as infinity, the usual results of normalising a direction of zero length or
// of dividing by zero.
bool Finite(const Math::Mat4& m)
{
    for (const auto& row : m.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

// A callback that counts its calls in the int its user data points to.
void CountCall(Actor*, const System::BitFieldGeneric<256>&, float, void* calls)
{
    // The actor keeps a bare pointer to the int, so the int has to live as long as the actor is
    // still being updated with this callback.
    ++*static_cast<int*>(calls);
}

// The rig's actors with a pack of move animations loaded and a camera registered.
class AnimationControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        AnimationController::RegClass();
        Anim::GroupDesc group;
        group.Name = "walker";
        group.Animations = {Swing(WaitId, "wait", 40),
                            Swing(WalkId, "walk", 36),
                            Swing(JogId, "jog", 32),
                            Swing(RunId, "run", 28),
                            Swing(SprintId, "sprint", 24),
                            Swing(ShortId, "short", 10, 40.0f),
                            Glide()};
        // The animations go through the real file format, written to bytes and read back by the
        // manager, so a controller finds them by id just as it would find shipped ones. If loading
        // fails, the fatal assertion ends the setup and the test body does not run.
        const System::TVector<std::uint8_t> bytes = Anim::WriteAnimationFile({group});
        m_Rig.WriteFile("walker.anm", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(Anim::AnimationManager::Inst().LoadBinaryFile("walker.anm", "walker.anm", false, nullptr,
                                                                  false, false));
        // The root joint turned a quarter about y and raised: root motion is given in its frame.
        MeshWriter::LevelDesc turned = EntityTest::SkinnedLevel(5);
        // Only the root joint's bind pose is replaced in the five-joint chain. Actors use this
        // model when a test asks for "turned"; the default model is "hero".
        Anim::SkeletonDesc skeleton = RenderTest::ChainSkeleton(5);
        skeleton.Joints[0].BindLocal = At(Vec3(0, 1, 0), QuarterTurn());
        turned.skeleton = RenderTest::SkeletonImage(skeleton);
        m_Rig.WriteLodSet("turned", {turned});
        // Needed even by tests that never look at the camera: with neither a camera nor a
        // joystick, a controller merely passes the call on to the previous callback. Its id is 1,
        // and the tests number their actors from 10, so the two do not collide.
        m_Camera = m_Rig.AddCamera(1);
    }

    // An actor at the placement driven by a new controller with the move animations written above, not
    // drawing its frames.
    AnimationController* Drive(Actor* actor, const Math::Mat4& placement = Math::Mat4::Identity)
    {
        // Passing true both lists and attaches the controller, which installs its callback on the
        // actor with the controller itself as user data. The actor then owns it, so a test
        // destroys it by hand only after taking it out with RemoveController.
        actor->SetTransform(placement);
        auto* controller = NewController();
        actor->AddController(controller, true);
        return controller;
    }

    // Returns a controller that belongs to no actor yet; the caller has to add it to one or
    // destroy it. The five ids replace the defaults, which name no animation of the pack, and the
    // frame display is turned off so that it adds no text to the gizmo drawer.
    static AnimationController* NewController()
    {
        auto* controller = static_cast<AnimationController*>(AnimationController::Inst());
        controller->SetWaitAnim(WaitId);
        controller->SetWalkAnim(WalkId);
        controller->SetJogAnim(JogId);
        controller->SetRunAnim(RunId);
        controller->SetSprintAnim(SprintId);
        controller->SetShowCurrentFrame(0);
        return controller;
    }

    Actor* AddActor(System::EntityId id, const char* model = "hero") { return m_Rig.AddActor(id, model); }

    // The camera belongs to the rig's manager. A test that releases it must not use this pointer
    // after the flush.
    EntityTest::ActorRig m_Rig;
    Entities::Camera* m_Camera = nullptr;
};

TEST_F(AnimationControllerTest, ANewControllerHasItsDefaults)
{
    auto* controller = static_cast<AnimationController*>(AnimationController::Inst());
    // The cast is there because 0xD961F5BE is too large for a signed int and would otherwise be a
    // narrowing error in the braces; the other ids fit.
    const struct
    {
        const char* name;
        int value;
    } cases[] = {
        {"Animation", 0},           {"Animation2", 0},       {"WaitAnim", 0x5000B138},
        {"WalkAnim", 0x06B5584D},   {"JogAnim", 0x58ADCF39}, {"RunAnim", static_cast<int>(0xD961F5BEu)},
        {"SprintAnim", 0x00648974}, {"AddTranslation", 1},   {"ShowCurrentFrame", 1}};
    for (const auto& entry : cases)
    {
        // Starts at -1, which none of the expected values equals, so a getter that reports success
        // without writing anything is caught even where 0 is expected.
        int value = -1;
        ASSERT_TRUE(controller->GetProperty(entry.name, &value)) << entry.name;
        EXPECT_EQ(value, entry.value) << entry.name;
    }
    EXPECT_EQ(controller->GetWeapon(), 0u);
    EXPECT_TRUE(controller->GetActive());
    // No actor ever listed this controller, so the test has to destroy it.
    controller->Destruct(true);
}

// With "AddTranslation" 0 and the target 1 away the target speed is 4; steps of 25 ms add 0.25, landing
// on each threshold exactly.
TEST_F(AnimationControllerTest, RisingSpeedWalksThroughTheFiveAnimationsKeepingTheFramePosition)
{
    Actor* actor = AddActor(10);
    AnimationController* controller = Drive(actor, At(Vec3(2, 0, 3)));
    // Without root motion the actor stays at (2, 0, 3), which keeps the distance at 1 and the
    // target speed at 4 for the whole run.
    controller->SetAddTranslation(0);
    controller->SetMotionTarget(Vec3(3, 0, 3));
    // Steps 2, 4, 8 and 12 reach speeds 0.5, 1, 2 and 3, where walk, jog, run and sprint begin.
    // The rows between them check that an animation holds until the next threshold. Multiples of
    // 0.25 are exact in a float, so a speed equal to a threshold already counts as reaching it.
    const struct
    {
        int step;
        int animation;
        int frames;
    } expected[] = {{1, WaitId, 40},    {2, WalkId, 36},   {3, WalkId, 36}, {4, JogId, 32},
                    {7, JogId, 32},     {8, RunId, 28},    {11, RunId, 28}, {12, SprintId, 24},
                    {16, SprintId, 24}, {20, SprintId, 24}};
    // The cursor advances only when the loop meets its step, so the rows must stay in rising order
    // of step. A row out of order would never match, and neither it nor the rows after it would be
    // checked.
    const auto* row = std::begin(expected);
    for (int step = 1; step <= 20; ++step)
    {
        actor->Update(25.0f);
        SCOPED_TRACE("step " + std::to_string(step));
        EXPECT_EQ(controller->GetTargetSpeed(), 4.0f);
        // A step adds 0.01 * 25 = 0.25 until the target speed caps it, which happens at step 16.
        EXPECT_EQ(controller->GetSpeed(), std::min(0.25f * static_cast<float>(step), 4.0f));
        // The frame runs on across the changes of animation.
        EXPECT_NEAR(controller->GetFrame(), 0.75f * static_cast<float>(step), 1e-4f);
        // At 30 frames a second, 25 ms are 0.75 frames. Twenty steps reach frame 15, short of the
        // smallest count of 24, so no restart disturbs the straight count above.
        EXPECT_EQ(actor->GetTransform().GetPosition(), Vec3(2, 0, 3));
        if (row != std::end(expected) && row->step == step)
        {
            EXPECT_EQ(controller->GetAnimation(), row->animation);
            EXPECT_EQ(controller->GetFrameCount(), row->frames);
            EXPECT_EQ(controller->GetAnimation2(), 0);
            ++row;
        }
    }
    // The pose reached the mesh: joint 1 turns about z.
    EXPECT_LT(actor->GetModel().Get()->GetTransform(1).GetVector(0).x, 0.9999f);
}

// Each animation is left for a slower one only 0.2 below the speed it is entered at.
TEST_F(AnimationControllerTest, FallingSpeedKeepsEachAnimationDownToTwoTenthsBelowItsThreshold)
{
    Actor* actor = AddActor(10);
    AnimationController* controller = Drive(actor, At(Vec3(2, 0, 3)));
    controller->SetAddTranslation(0);
    controller->SetMotionTarget(Vec3(3, 0, 3));
    // Sixteen steps of 0.25 bring the speed exactly to 4, the starting point of the table below.
    for (int step = 0; step < 16; ++step)
        actor->Update(25.0f);
    ASSERT_EQ(controller->GetSpeed(), 4.0f);
    ASSERT_EQ(controller->GetAnimation(), SprintId);

    // Within 0.3 of the target: no more turning, the target speed 0.
    controller->SetMotionTarget(Vec3(2.1f, 0, 3.1f));
    // The new target is 0.1 away in x and in z, about 0.14 in all. The placement is kept here so
    // that each later step can show that the actor neither turned nor moved.
    const Math::Mat4 facing = actor->GetTransform();
    // Sprint starts at 3 and is kept down to 2.8, so 2.9 still plays it and 2.75 does not. In the
    // same way 1.75 falls below 1.8 and gives jog, 0.75 below 0.8 gives walk and 0.25 below 0.3
    // gives wait. The short steps of 10 and 15 ms add up to 25, which puts the speed back on
    // multiples of 0.25. The last row checks that the speed stops at 0 and does not go negative.
    const struct
    {
        float dt;
        float speed;
        int animation;
    } steps[] = {{25, 3.75f, SprintId},
                 {25, 3.5f, SprintId},
                 {25, 3.25f, SprintId},
                 {25, 3.0f, SprintId},
                 // Rising, 2.9 would be run.
                 {10, 2.9f, SprintId},
                 {15, 2.75f, RunId},
                 {25, 2.5f, RunId},
                 {25, 2.25f, RunId},
                 {25, 2.0f, RunId},
                 {25, 1.75f, JogId},
                 {25, 1.5f, JogId},
                 {25, 1.25f, JogId},
                 {25, 1.0f, JogId},
                 {25, 0.75f, WalkId},
                 {25, 0.5f, WalkId},
                 {25, 0.25f, WaitId},
                 {25, 0.0f, WaitId},
                 {25, 0.0f, WaitId}};
    for (const auto& entry : steps)
    {
        actor->Update(entry.dt);
        SCOPED_TRACE("speed " + std::to_string(entry.speed));
        EXPECT_EQ(controller->GetTargetSpeed(), 0.0f);
        EXPECT_NEAR(controller->GetSpeed(), entry.speed, 1e-4f);
        EXPECT_EQ(controller->GetAnimation(), entry.animation);
        EXPECT_TRUE(AnimTest::Near(actor->GetTransform(), facing));
    }
}

// Slowing down takes whole steps of 0.01 per ms, so the speed may pass below a lower target for a step
// before it climbs back to it.
TEST_F(AnimationControllerTest, SlowingDownMayPassBelowTheTargetSpeedForAStep)
{
    // The target speed is four times the distance here: 0.5 away gives 2, and 0.45 away gives 1.8.
    Actor* actor = AddActor(10);
    AnimationController* controller = Drive(actor, At(Vec3(2, 0, 3)));
    controller->SetAddTranslation(0);
    controller->SetMotionTarget(Vec3(2.5f, 0, 3));
    for (int step = 0; step < 10; ++step)
        actor->Update(25.0f);
    ASSERT_EQ(controller->GetSpeed(), 2.0f);
    controller->SetMotionTarget(Vec3(2.45f, 0, 3));
    // From 2 a full step of 0.25 is taken off although only 0.2 is needed, giving 1.75. The next
    // step rises, and rising is capped at the target: 1.75 + 0.25 would be 2, so it ends at 1.8
    // and stays there.
    const float speeds[] = {1.75f, 1.8f, 1.8f};
    for (float speed : speeds)
    {
        actor->Update(25.0f);
        EXPECT_NEAR(controller->GetTargetSpeed(), 1.8f, 1e-5f);
        EXPECT_NEAR(controller->GetSpeed(), speed, 1e-5f);
    }
}

TEST_F(AnimationControllerTest, TheActorTurnsThreeTenthsOfTheWayAtRestThenLessAsItSpeedsUp)
{
    // The actor starts at the identity with the target along +x, so it has a quarter turn to make.
    // The first update covers 0.3 of 90 degrees, or 27.
    Actor* actor = AddActor(10);
    AnimationController* controller = Drive(actor);
    controller->SetAddTranslation(0);
    controller->SetMotionTarget(Vec3(1, 0, 0));
    actor->Update(20.0f);
    // Its z axis turns from +z toward -d = -x.
    const float first = 0.3f * 3.1415927f / 2.0f;
    EXPECT_TRUE(
        AnimTest::Near(actor->GetTransform().GetVector(2), Vec3(-std::sin(first), 0, std::cos(first))));
    // The turn is about the vertical axis alone, so the y axis must not tilt.
    EXPECT_TRUE(AnimTest::Near(actor->GetTransform().GetVector(1), Vec3(0, 1, 0)));
    // The share depends on the speed before the update raises it: 0.2 after the first 20 ms. A
    // quarter of the 63 degrees left is 15.75, which brings the turn to 42.75 degrees.
    actor->Update(20.0f);
    // Speed 0.2 at the second turn: a quarter of what is left.
    const float second = first + 0.25f * (3.1415927f / 2.0f - first);
    EXPECT_TRUE(
        AnimTest::Near(actor->GetTransform().GetVector(2), Vec3(-std::sin(second), 0, std::cos(second))));
    // Each update covers only part of the angle that is left, so the actor closes in on the
    // quarter turn without a final exact step. Many steps and a wider tolerance allow for that.
    for (int step = 0; step < 200; ++step)
        actor->Update(20.0f);
    EXPECT_TRUE(AnimTest::Near(actor->GetTransform().GetVector(2), Vec3(-1, 0, 0), 1e-3f));
    EXPECT_TRUE(AnimTest::Near(actor->GetTransform().GetVector(0), Vec3(0, 0, 1), 1e-3f));
}

// At 40 frames a second, 20 ms are 0.8 frames, so twelve steps reach 9.6 of 10. The thirteenth
// would make 10.4; the frame goes to 0, not to 0.4, and the step after it gives 0.8 again.
TEST_F(AnimationControllerTest, AFrameReachingTheCountRestartsAtZeroNotAtTheRemainder)
{
    const struct
    {
        int show;
        std::vector<std::string> texts;
    } cases[] = {{1, {"Current frame: 9.6000 -> 0.0000"}}, {0, {}}};
    // Each case gets an actor and an id of its own, since the earlier actors stay registered with
    // the rig.
    System::EntityId id = 10;
    for (const auto& entry : cases)
    {
        SCOPED_TRACE("ShowCurrentFrame " + std::to_string(entry.show));
        Actor* actor = AddActor(id++);
        AnimationController* controller = Drive(actor);
        controller->SetWaitAnim(ShortId);
        controller->SetShowCurrentFrame(entry.show);
        for (int step = 1; step <= 12; ++step)
            actor->Update(20.0f);
        EXPECT_EQ(controller->GetFrameCount(), 10);
        EXPECT_NEAR(controller->GetFrame(), 9.6f, 1e-4f);
        // With the display on, the twelve updates before this one have drawn their texts too.
        // Clearing the drawer leaves only the text of the update that restarts the animation.
        Utilities::GizmoDrawer::Inst().Clear();
        actor->Update(20.0f);
        EXPECT_EQ(controller->GetFrame(), 0.0f);
        std::vector<std::string> texts;
        // With the display off the drawer must hold no shapes at all: the loop then does not run
        // and the list stays empty, as the second case expects.
        for (const auto& shape : Utilities::GizmoDrawer::Inst().GetShapes())
        {
            EXPECT_EQ(shape.Kind, Utilities::GizmoDrawer::ShapeKind::Text2D);
            EXPECT_EQ(shape.ScreenPosition.x, 300.0f);
            EXPECT_EQ(shape.ScreenPosition.y, 0.0f);
            texts.push_back(shape.Text.c_str());
        }
        EXPECT_EQ(texts, entry.texts);
        actor->Update(20.0f);
        EXPECT_NEAR(controller->GetFrame(), 0.8f, 1e-4f);
    }
}

// Bone 0 glides 0.06 along z a 20 ms step, in the frame of a root joint turned a quarter (z to x); the
// actor, turned a quarter too, takes it as a move along -z.
TEST_F(AnimationControllerTest, RootMotionFromTheFileMovesTheActorInTheRootJointsFrame)
{
    // A 20 ms step is 0.6 frames, hence 0.06 units. The root joint turns that z move to +x, and
    // the actor's own quarter turn takes +x to -z. After four steps the actor stands at z = 2.76,
    // or still at 3 when translation is off.
    const struct
    {
        int addTranslation;
        Vec3 perStep;
    } cases[] = {{1, Vec3(0, 0, -0.06f)}, {0, Vec3(0, 0, 0)}};
    System::EntityId id = 10;
    for (const auto& entry : cases)
    {
        SCOPED_TRACE("AddTranslation " + std::to_string(entry.addTranslation));
        Actor* actor = AddActor(id++, "turned");
        const Vec3 start(2, 0, 3);
        AnimationController* controller = Drive(actor, At(start, QuarterTurn()));
        controller->SetWaitAnim(GlideId);
        controller->SetAddTranslation(entry.addTranslation);
        for (int step = 1; step <= 4; ++step)
        {
            actor->Update(20.0f);
            EXPECT_TRUE(AnimTest::Near(actor->GetTransform().GetPosition(),
                                       start + entry.perStep * static_cast<float>(step), 1e-5f))
                << "step " << step;
            // The expected placement borrows the actor's own position, so this check is about the
            // rotation alone: root motion must not turn the actor.
            EXPECT_TRUE(AnimTest::Near(actor->GetTransform(),
                                       At(actor->GetTransform().GetPosition(), QuarterTurn())));
        }
        EXPECT_EQ(controller->GetAnimation(), GlideId);
    }
}

// The controller still reports the id it chose, but without an animation behind it the frame count
// and the frame stay 0. Translation is left on here, so the unchanged position shows that no root
// motion was made up.
TEST_F(AnimationControllerTest, UnknownOrMissingAnimationsPlayNothingButTheActorStillTurns)
{
    const struct
    {
        const char* name;
        int id;
    } cases[] = {{"unknown", UnknownId}, {"none", 0}};
    System::EntityId actorId = 10;
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        Actor* actor = AddActor(actorId++);
        AnimationController* controller = Drive(actor, At(Vec3(2, 0, 3)));
        // All five slots get the same id, so the result does not depend on which speed range the
        // five steps end in.
        for (auto set : {&AnimationController::SetWaitAnim, &AnimationController::SetWalkAnim,
                         &AnimationController::SetJogAnim, &AnimationController::SetRunAnim,
                         &AnimationController::SetSprintAnim})
            (controller->*set)(entry.id);
        controller->SetMotionTarget(Vec3(2, 0, 5));
        for (int step = 0; step < 5; ++step)
            actor->Update(20.0f);
        EXPECT_EQ(controller->GetAnimation(), entry.id);
        EXPECT_EQ(controller->GetFrameCount(), 0);
        EXPECT_EQ(controller->GetFrame(), 0.0f);
        EXPECT_EQ(actor->GetTransform().GetPosition(), Vec3(2, 0, 3));
        // The actor's z axis turns away from the target, and the target lies along +z, so a half
        // turn is due. The first step alone takes 54 degrees and brings z from 1 to about 0.59.
        // For exactly opposite directions the turning axis is not determined by the two vectors,
        // which is why the placement is also checked for finite values.
        EXPECT_LT(actor->GetTransform().GetVector(2).z, 0.9f);
        EXPECT_TRUE(Finite(actor->GetTransform()));
    }
}

// Whether the installed callback acts: the previous callback's calls and whether the actor turned.
TEST_F(AnimationControllerTest, TheCallbackActsOnlyForAnActiveAttachedControllerOfTheActorsOwnList)
{
    // The callback needs three things at once: the controller is active, it is attached, and it
    // stands in the list of the actor being updated. Each arrangement after the first takes away
    // one of them.
    enum class Arrangement
    {
        Active,
        Inactive,
        AttachedOutsideItsList,
        InItsListUnattached
    };
    // Where the controller does not act, the previous callback is not called either. That differs
    // from the case without a camera, where the call is still passed on.
    const struct
    {
        const char* name;
        Arrangement arrangement;
        int previousCalls;
        bool turns;
    } cases[] = {{"active", Arrangement::Active, 1, true},
                 {"inactive", Arrangement::Inactive, 0, false},
                 {"attached outside its list", Arrangement::AttachedOutsideItsList, 0, false},
                 {"in its list, unattached", Arrangement::InItsListUnattached, 0, false}};
    System::EntityId id = 10;
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        Actor* actor = AddActor(id++);
        int calls = 0;
        actor->SetAnimationCallback(&CountCall);
        actor->SetAnimationCallbackUserData(&calls);
        AnimationController* controller = NewController();
        AnimationController* outside = nullptr;
        switch (entry.arrangement)
        {
        case Arrangement::Active:
        case Arrangement::Inactive:
            actor->AddController(controller, true);
            controller->SetActive(entry.arrangement == Arrangement::Active);
            break;
        case Arrangement::AttachedOutsideItsList:
            // Attaching installs the callback without entering the actor's list, so the actor does
            // not own this controller and the test destroys it at the end of the case.
            controller->Attach(actor, true);
            outside = controller;
            break;
        case Arrangement::InItsListUnattached:
            // Passing false lists the controller without attaching it, so nothing is installed.
            // The callback and its user data are set by hand to make the actor call it all the
            // same.
            actor->AddController(controller, false);
            actor->SetAnimationCallback(&AnimationController::AnimationCallback);
            actor->SetAnimationCallbackUserData(controller);
            break;
        }
        controller->SetMotionTarget(Vec3(1, 0, 0));
        actor->Update(20.0f);
        EXPECT_EQ(calls, entry.previousCalls);
        EXPECT_EQ(!AnimTest::Near(actor->GetTransform(), Math::Mat4::Identity), entry.turns);
        // One step of 20 ms gives speed 0.2, still in the range of the wait animation. A
        // controller that did not act keeps the animation id 0 it was created with.
        EXPECT_EQ(controller->GetAnimation(), entry.turns ? WaitId : 0);
        if (outside)
            outside->Destruct(true);
    }
}

TEST_F(AnimationControllerTest, WithoutACameraOnlyThePreviousCallbackRuns)
{
    // The id is read before the release, and the assertion makes sure that the camera is really
    // gone before the actor is set up.
    m_Rig.Manager().Release(m_Camera->GetId(), false);
    m_Rig.Manager().Flush();
    ASSERT_EQ(m_Rig.Manager().GetFirstCamera(), nullptr);
    Actor* actor = AddActor(10);
    int calls = 0;
    actor->SetAnimationCallback(&CountCall);
    actor->SetAnimationCallbackUserData(&calls);
    AnimationController* controller = Drive(actor);
    // Set by hand as a marker: at speed 0 a running controller would replace it with the wait
    // animation, so finding jog afterwards shows that it chose nothing.
    controller->SetAnimation(JogId);
    controller->SetMotionTarget(Vec3(1, 0, 0));
    actor->Update(20.0f);
    actor->Update(20.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(AnimTest::Near(actor->GetTransform(), Math::Mat4::Identity, 0.0f));
    EXPECT_EQ(controller->GetAnimation(), JogId);
    EXPECT_EQ(controller->GetSpeed(), 0.0f);
}

// However the controller goes, the actor gets back the callback it replaced, unless another party has
// replaced it since.
TEST_F(AnimationControllerTest, ADetachedOrDestroyedControllerGivesTheActorItsPreviousCallbackBack)
{
    enum class Leaving
    {
        Removed,
        PoppedAndDeleted,
        ListReplaced,
        RemovedAfterAnotherPartyTookOver
    };
    // After the controller has gone, one update must reach exactly one of the two counters. In the
    // last case the other party's user data is in place, so its counter rises and the first stays
    // at 0.
    const struct
    {
        const char* name;
        Leaving leaving;
        int previousCalls;
        int otherCalls;
    } cases[] = {{"removed", Leaving::Removed, 1, 0},
                 {"popped and deleted", Leaving::PoppedAndDeleted, 1, 0},
                 {"destroyed in place by a new list", Leaving::ListReplaced, 1, 0},
                 {"removed after another party took over", Leaving::RemovedAfterAnotherPartyTookOver, 0, 1}};
    System::EntityId id = 10;
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        Actor* actor = AddActor(id++);
        int calls = 0;
        int otherCalls = 0;
        actor->SetAnimationCallback(&CountCall);
        actor->SetAnimationCallbackUserData(&calls);
        AnimationController* controller = Drive(actor);
        // The controller has put itself in place of the counter as user data. The update that
        // follows still counts one call, because the controller passes it on to the callback it
        // replaced; the counter is then cleared so that later calls stand alone.
        ASSERT_EQ(actor->GetAnimationCallbackUserData(), controller);
        actor->Update(20.0f);
        ASSERT_EQ(calls, 1);
        calls = 0;
        switch (entry.leaving)
        {
        case Leaving::Removed:
            // RemoveController hands the controller back to the caller, who has to destroy it. The
            // next two ways destroy it themselves, so they have no Destruct call.
            EXPECT_EQ(actor->RemoveController(), controller);
            controller->Destruct(true);
            break;
        case Leaving::PoppedAndDeleted:
            actor->PopAndDeleteController();
            break;
        case Leaving::ListReplaced:
            // An empty list replaces the old one, and the controller is destroyed without being
            // removed first, so giving the callback back has to work from its destruction too.
            actor->SetControllerArray(Entities::SceneEntity::ControllerArray());
            break;
        case Leaving::RemovedAfterAnotherPartyTookOver:
            actor->SetAnimationCallback(&CountCall);
            actor->SetAnimationCallbackUserData(&otherCalls);
            EXPECT_EQ(actor->RemoveController(), controller);
            controller->Destruct(true);
            break;
        }
        EXPECT_EQ(actor->GetNumControllers(), 0u);
        // The function is the same in every case, including the takeover, so this check cannot
        // tell whose user data was restored. The counters below do that.
        EXPECT_EQ(actor->GetAnimationCallback(), &CountCall);
        actor->Update(20.0f);
        EXPECT_EQ(calls, entry.previousCalls);
        EXPECT_EQ(otherCalls, entry.otherCalls);
    }
}

// A copy of an actor takes the source's callback and user data: the source's controller, which goes
// with the source.
TEST_F(AnimationControllerTest, ACopyUpdatedAfterItsSourceIsGoneLeavesTheDeadControllerAlone)
{
    Actor* source = AddActor(10);
    AnimationController* controller = Drive(source, At(Vec3(2, 0, 3)));
    controller->SetMotionTarget(Vec3(2, 0, 5));
    source->Update(20.0f);
    // The clone brings its own copy of the controller, but its callback user data still points to
    // the source's one. The two assertions below pin down this starting state.
    auto* copy = static_cast<Actor*>(source->Clone());
    ASSERT_EQ(copy->GetAnimationCallbackUserData(), controller);
    ASSERT_EQ(copy->GetNumControllers(), 1u);
    // Releasing the source destroys the controller that the copy's user data names. That
    // controller is not in the copy's own list, so the copy's update is expected to change
    // nothing.
    m_Rig.Manager().Release(10, false);
    m_Rig.Manager().Flush();
    ASSERT_EQ(m_Rig.Manager().QueryEntity(10), nullptr);

    const Math::Mat4 before = copy->GetTransform();
    copy->Update(20.0f);
    EXPECT_TRUE(AnimTest::Near(copy->GetTransform(), before, 0.0f));

    // Registered, the copy's own controller takes over and walks on where the source was.
    copy->SetId(11);
    // Registration under the new id is what makes the copy's own controller install itself in
    // place of the stale user data.
    m_Rig.Manager().Register(copy, true, CF::LoadingSessionHolder(), true, 0);
    m_Rig.Manager().Flush();
    auto* own = static_cast<AnimationController*>(copy->GetControllers()[0]);
    EXPECT_EQ(copy->GetAnimationCallbackUserData(), own);
    own->SetMotionTarget(Vec3(2, 0, 5));
    copy->Update(20.0f);
    EXPECT_FALSE(AnimTest::Near(copy->GetTransform(), before));
    // At most two steps of 0.2 lie behind its speed, so it is below 0.5 and the wait animation
    // plays.
    EXPECT_EQ(own->GetAnimation(), WaitId);
}

TEST_F(AnimationControllerTest, OnAnEntityThatIsNoActorNothingIsInstalled)
{
    // Capturing starts before the entity gets the controller, because the warning is logged on
    // attaching and must name the entity's id, 30.
    TestSupport::LogCapture log;
    EntityTest::ProbeEntity* entity = m_Rig.Add(30, "plain");
    m_Rig.Manager().Flush();
    AnimationController* controller = NewController();
    entity->AddController(controller, true);
    EXPECT_EQ(log.Count("WARNING> "), 1) << log.Text();
    EXPECT_TRUE(log.Contains("30")) << log.Text();
    entity->Update(20.0f);
    // The controller is in the entity's list even though no callback was installed, so it can be
    // taken out as usual. Neither the update, the removal nor the destruction may add a second
    // warning.
    EXPECT_EQ(entity->RemoveController(), controller);
    controller->Destruct(true);
    EXPECT_EQ(log.Count("WARNING> "), 1) << log.Text();
}

TEST_F(AnimationControllerTest, PropertiesRoundTripInBothFormsAndAClonesCarriesTheWalkButCopyFromNothing)
{
    Actor* actor = AddActor(10);
    AnimationController* controller = Drive(actor, At(Vec3(2, 0, 3)));
    // The values set here differ from those of a new controller, so a property that is lost on the
    // way shows up as a difference.
    controller->SetAnimation2(7);
    controller->SetAddTranslation(0);
    controller->SetShowCurrentFrame(0);
    controller->SetWeapon(42);
    controller->SetMotionTarget(Vec3(2, 0, 5));
    for (int step = 0; step < 2; ++step)
        actor->Update(20.0f);
    // Switched off only after the two updates, since an inactive controller would not have moved.
    // By now the speed is 0.4, so the wait animation is playing, and the frame is 1.2.
    controller->SetActive(false);

    const char* names[] = {"Animation", "Animation2", "WaitAnim",       "WalkAnim",         "JogAnim",
                           "RunAnim",   "SprintAnim", "AddTranslation", "ShowCurrentFrame", "Weapon"};
    for (bool xml : {false, true})
    {
        SCOPED_TRACE(xml ? "XML" : "binary");
        CF::IPropContainer* read = EntityTest::FormatRoundTrip(xml).WriteAndRead(*controller);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetClassId(), AnimationController::StaticClassId);
        for (const char* name : names)
        {
            // Reading each property as a string lets one loop compare them all, whatever their own
            // types are.
            System::TString written, back;
            ASSERT_TRUE(controller->GetProperty(name, &written));
            ASSERT_TRUE(read->GetProperty(name, &back));
            EXPECT_EQ(back, written) << name;
        }
        // The written controller was inactive, yet the one read back is active: the flag is not
        // part of the stored properties. Clone, checked below, does carry it.
        EXPECT_TRUE(static_cast<AnimationController*>(read)->GetActive());
        read->Destruct(true);
    }

    // The clone keeps the state of the walk in progress, which the stored properties do not
    // include, but it is attached to nothing and so belongs to the test.
    auto* copy = static_cast<AnimationController*>(controller->Clone());
    EXPECT_EQ(copy->GetControlled(), nullptr);
    EXPECT_FALSE(copy->GetActive());
    EXPECT_EQ(copy->GetWeapon(), 42u);
    EXPECT_EQ(copy->GetAnimation(), WaitId);
    EXPECT_GT(controller->GetFrame(), 0.0f);
    EXPECT_EQ(copy->GetFrame(), controller->GetFrame());
    EXPECT_EQ(copy->GetFrameCount(), 40);
    EXPECT_GT(controller->GetSpeed(), 0.0f);
    EXPECT_EQ(copy->GetSpeed(), controller->GetSpeed());
    EXPECT_EQ(copy->GetTargetSpeed(), controller->GetTargetSpeed());
    EXPECT_EQ(copy->GetMotionTarget(), Vec3(2, 0, 5));

    // CopyFrom leaves the target as it was created: still active, with the default wait animation
    // and no weapon or speed.
    auto* fresh = static_cast<AnimationController*>(AnimationController::Inst());
    fresh->CopyFrom(*controller);
    EXPECT_TRUE(fresh->GetActive());
    EXPECT_EQ(fresh->GetWaitAnim(), 0x5000B138);
    EXPECT_EQ(fresh->GetWeapon(), 0u);
    EXPECT_EQ(fresh->GetSpeed(), 0.0f);
    copy->Destruct(true);
    fresh->Destruct(true);
}

TEST_F(AnimationControllerTest, ResetVelocityStopsTheActorWhereItStands)
{
    Actor* actor = AddActor(10);
    AnimationController* controller = Drive(actor, At(Vec3(2, 0, 3)));
    controller->SetMotionTarget(Vec3(2, 0, 8));
    for (int step = 0; step < 5; ++step)
        actor->Update(20.0f);
    // Guards the test against passing for nothing: the actor has to be under way before it is
    // stopped.
    ASSERT_GT(controller->GetSpeed(), 0.0f);
    controller->ResetVelocity();
    EXPECT_EQ(controller->GetSpeed(), 0.0f);
    EXPECT_EQ(controller->GetTargetSpeed(), 0.0f);
    // The target becomes the actor's own position, so the distance is 0 and the next update has no
    // reason to speed up again.
    EXPECT_EQ(controller->GetMotionTarget(), actor->GetTransform().GetPosition());
}

// A joystick fed from recorded input frames.
class AnimationControllerJoystickTest : public AnimationControllerTest
{
protected:
    // DirectInput has to be initialised before the joystick is created, because the joystick takes
    // its interface from there. The other three arguments of the input manager stay null, and the
    // joystick's state comes from the frames applied by the tests.
    void SetUp() override
    {
        AnimationControllerTest::SetUp();
        ASSERT_TRUE(Input::DXInit::Init(false, false, false));
        Input::InputManager::CreateInst().Init(
            nullptr, nullptr, nullptr,
            new Input::DXJoystick(Input::DXInit::GetDInput(), nullptr, false, false));
    }

    // Positive x is right and positive y is down, so pushing the stick up is -1. The frame lasts
    // 20 ms, the same as the actor updates in these tests.
    static void Stick(float x, float y, unsigned buttons = 0)
    {
        Input::InputFrame frame;
        frame.ElapsedMs = 20.0f;
        frame.Events.push_back(Input::InputEvent::Joystick(x, y, buttons));
        Input::InputManager::Inst().ApplyFrame(frame);
    }

    void Look(const Vec3& eye, const Vec3& lookat)
    {
        m_Camera->SetTransform(At(eye));
        m_Camera->SetLookat(lookat);
    }
};

// The target is the actor's position plus the stick's offset in the camera's horizontal frame: forward
// from the point looked at toward the eye, side across it.
TEST_F(AnimationControllerJoystickTest, TheStickSetsTheTargetRelativeToTheCamera)
{
    // Only the horizontal direction from the looked-at point to the eye counts, brought to length
    // 1: (0, 5, -10) gives (0, 0, -1). Half right and half up then add (0.5, 0, 0) and (0, 0,
    // -0.5). Looking straight down leaves no horizontal direction, and the offset is 0 instead of
    // a division by zero.
    const struct
    {
        const char* name;
        Vec3 eye;
        Vec3 lookat;
        float x;
        float y;
        Vec3 offset;
    } cases[] = {
        {"right, camera behind", {0, 5, -10}, {0, 0, 0}, 1.0f, 0.0f, {1, 0, 0}},
        {"down, camera behind", {0, 5, -10}, {0, 0, 0}, 0.0f, 1.0f, {0, 0, 1}},
        {"diagonal, camera behind", {0, 5, -10}, {0, 0, 0}, 0.5f, -0.5f, {0.5f, 0, -0.5f}},
        {"right, camera to the side", {10, 0, 0}, {0, 3, 0}, 1.0f, 0.0f, {0, 0, 1}},
        {"up, camera to the side", {10, 0, 0}, {0, 3, 0}, 0.0f, -1.0f, {1, 0, 0}},
        {"at rest", {0, 5, -10}, {0, 0, 0}, 0.0f, 0.0f, {0, 0, 0}},
        {"camera looking straight down", {3, 10, 3}, {3, 0, 3}, 1.0f, 0.0f, {0, 0, 0}},
    };
    System::EntityId id = 10;
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        Look(entry.eye, entry.lookat);
        Actor* actor = AddActor(id++);
        AnimationController* controller = Drive(actor, At(Vec3(2, 0, 3)));
        // The actor must not move during the update, as the expected target is worked out from its
        // starting position.
        controller->SetAddTranslation(0);
        // Replaced at every step while a joystick is there.
        controller->SetMotionTarget(Vec3(50, 0, 50));
        Stick(entry.x, entry.y);
        actor->Update(20.0f);
        EXPECT_TRUE(AnimTest::Near(controller->GetMotionTarget(), Vec3(2, 0, 3) + entry.offset, 1e-5f));
        EXPECT_TRUE(Finite(actor->GetTransform()));
    }
}

TEST_F(AnimationControllerJoystickTest, TheResetButtonPutsTheActorBackAtTheIdentity)
{
    Actor* actor = AddActor(10);
    Drive(actor, At(Vec3(2, 0, 3), QuarterTurn()));
    // The stick is centred, so the button alone causes the change. Position and rotation must both
    // go back exactly, hence the tolerance of 0 below.
    Stick(0.0f, 0.0f, 1);
    actor->Update(20.0f);
    EXPECT_TRUE(AnimTest::Near(actor->GetTransform(), Math::Mat4::Identity, 0.0f));
}

TEST_F(AnimationControllerJoystickTest, AReleasedCameraOnlyTakesTheStickOffsetAway)
{
    Look(Vec3(0, 5, -10), Vec3(0, 0, 0));
    Actor* actor = AddActor(10);
    AnimationController* controller = Drive(actor, At(Vec3(2, 0, 3)));
    controller->SetAddTranslation(0);
    Stick(1.0f, 0.0f);
    actor->Update(20.0f);
    ASSERT_TRUE(AnimTest::Near(controller->GetMotionTarget(), Vec3(3, 0, 3)));
    // The release happens between two updates, with the joystick still there and the stick still
    // pushed right.
    m_Rig.Manager().Release(m_Camera->GetId(), false);
    m_Rig.Manager().Flush();
    actor->Update(20.0f);
    // Without a camera there is no frame to measure the stick in, so the target is the actor's own
    // position. The distance and the target speed are then 0, and one step takes off the 0.2
    // gained in the first update.
    EXPECT_EQ(controller->GetMotionTarget(), Vec3(2, 0, 3));
    // The controller still runs: with the target reached it slows down.
    EXPECT_EQ(controller->GetSpeed(), 0.0f);
}

} // namespace
