/*
 * Checks how an animated actor plays leaves on a skinned model: the default animation, fading from
 * one leaf to the next, marker callbacks into C++ and Lua, and its behaviour before
 * initialisation. SetUp writes an animation file with the group "hero" and loads it, AddAnimated
 * registers an actor that uses the group, and Run moves time on in 20 ms updates. Time is what
 * drives the results, so the update counts are chosen against the marker at 0.1 seconds and the
 * fade lengths.
 */
#include "Anim/AnimBlender.h"
#include "Anim/AnimationFileWriter.h"
#include "Anim/AnimationManager.h"
#include "Anim/IAnimLeaf.h"
#include "Entities/AnimatedActor.h"
#include "Math/Quat.h"
#include "Msg/Message.h"
#include "Scripting/ScriptingManager.h"
#include "support/ActorRig.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace
{

using Entities::AnimatedActor;

// Counts the native callback calls.
struct Counter
{
    void Hit() { ++Hits; }
    int Hits = 0;
};

// A looping animation of `frames` frames at 30 per second turning joint 1 about z, with the marker
// "step" at frame 3.
Anim::AnimationDesc Swing(const char* name, unsigned frames)
{
    Anim::AnimationDesc animation;
    animation.Name = name;
    animation.NumFrames = frames;
    animation.Flags = Anim::FileFormat::AnimLoop | Anim::FileFormat::AnimBlending;
    animation.Markers.push_back(Anim::MarkerDesc{3.0f, "step"});
    Anim::TrackDesc track;
    track.Channel = 1;
    // Two keys, on the first and the last frame: for "walk" these are 0 and 29. The count must be
    // above 3, or the marker would lie outside the animation.
    track.Frames = {0.0f, static_cast<float>(frames - 1)};
    track.Rotations = {Math::Quat::Identity, Math::Quat::FromAxisAngle(Math::Vec3(0, 0, 1), 1.0f)};
    animation.Tracks.push_back(track);
    return animation;
}

class AnimatedActorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimatedActor::RegClass();
        Anim::GroupDesc group;
        group.Name = "hero";
        group.Animations.push_back(Swing("walk", 30));
        group.Animations.push_back(Swing("wave", 12));
        const System::TVector<std::uint8_t> bytes = Anim::WriteAnimationFile({group});
        m_Rig.WriteFile("hero.anm", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(Anim::AnimationManager::Inst().LoadBinaryFile("hero.anm", "hero.anm", false, nullptr,
                                                                  false, false));
    }

    // Group, default animation and model are set before the actor is registered, because after the
    // flush it is initialised and a default leaf already exists.
    AnimatedActor* AddAnimated(System::EntityId id, const char* defaultAnim = "")
    {
        auto* actor = static_cast<AnimatedActor*>(AnimatedActor::Inst());
        actor->SetAnimGroup("hero");
        actor->SetDefaultAnim(defaultAnim);
        actor->SetModel(System::TString("hero"));
        actor->SetId(id);
        m_Rig.Manager().Register(actor, true, CF::LoadingSessionHolder(), true, 0);
        m_Rig.Manager().Flush();
        return actor;
    }
    static void Run(AnimatedActor* actor, int updates)
    {
        for (int i = 0; i < updates; ++i)
            actor->Update(20.0f);
    }

    EntityTest::ActorRig m_Rig;
};

TEST_F(AnimatedActorTest, WithoutADefaultAnimationTheModelStaysInItsBindPose)
{
    AnimatedActor* actor = AddAnimated(10);
    ASSERT_NE(actor->GetRoot(), nullptr);
    EXPECT_EQ(actor->GetCurrentLeaf(), nullptr);
    // Lowered by hand so that the check after the update can show that the update raises it.
    actor->SetFlags(actor->GetFlags() & ~Entities::SceneEntity::FlagMoved);
    New3D::MeshInstance* model = actor->GetModel().Get();
    Math::Mat4 bent;
    bent.SetPosition(Math::Vec3(0, 5, 0));
    model->SetTransform(bent, 2);
    // No leaf is playing, yet the update still poses the model: the bent joint 2 returns to its
    // bind position.
    Run(actor, 1);
    EXPECT_NE(actor->GetFlags() & Entities::SceneEntity::FlagMoved, 0u);
    EXPECT_EQ(model->GetTransform(2).GetPosition(), Math::Vec3(1, 0, 0));
}

TEST_F(AnimatedActorTest, ADefaultAnimationPlaysAndPosesTheModel)
{
    AnimatedActor* actor = AddAnimated(10, "walk");
    ASSERT_NE(actor->GetCurrentLeaf(), nullptr);
    // 25 updates are half a second, about frame 15 of 29, or roughly half a radian. Its cosine is
    // near 0.87, well under the limit checked below.
    Run(actor, 25);
    const Math::Mat4& joint = actor->GetModel().Get()->GetTransform(1);
    // Joint 1 turns about z: its x axis leaves (1, 0, 0).
    EXPECT_LT(joint.GetVector(0).x, 0.9999f);
}

TEST_F(AnimatedActorTest, AReplacedLeafFadesOutAndGoesWithItsCallbacks)
{
    AnimatedActor* actor = AddAnimated(10);
    Counter counter;
    Anim::IAnimLeaf* first = actor->PlayAnimation("walk", 0.1f);
    actor->AddEventCallback(first, "step", AnimatedActor::EventDelegate(&counter, &Counter::Hit));
    // "walk" has no marker of this name. The callback is registered all the same, counts as one
    // and must go with its leaf.
    actor->AddEventCallback(first, "never", AnimatedActor::EventDelegate(&counter, &Counter::Hit));
    EXPECT_EQ(actor->GetEventCallbackCount(), 2u);
    Anim::IAnimLeaf* second = actor->PlayAnimation("wave", 0.1f);
    EXPECT_NE(second, first);
    EXPECT_EQ(actor->GetCurrentLeaf(), second);
    ASSERT_EQ(actor->GetFadingNodes().size(), 1u);
    EXPECT_EQ(actor->GetFadingNodes()[0], first);
    actor->AddEventCallback(second, "step", AnimatedActor::EventDelegate(&counter, &Counter::Hit));
    // Ids start at 1 and three callbacks have been added, so the next is 4.
    EXPECT_EQ(actor->GetNextCallbackId(), 4);

    // 10 updates are 0.2 seconds, twice the fade. The first leaf is gone by then with its two
    // callbacks, and only the one on the second leaf remains.
    Run(actor, 10);
    EXPECT_TRUE(actor->GetFadingNodes().empty());
    EXPECT_EQ(actor->GetEventCallbackCount(), 1u);
    EXPECT_TRUE(actor->GetRoot()->Contains(second));
}

TEST_F(AnimatedActorTest, ALuaFunctionRunsWhenTheMarkerPasses)
{
    Scripting::ScriptingManager* scripting = Scripting::ScriptingManager::CreateInst();
    lua_State* state = scripting->GetLuaState();
    {
        AnimatedActor* actor = AddAnimated(10);
        Anim::IAnimLeaf* leaf = actor->PlayAnimation("walk", 0.0f);
        ASSERT_TRUE(scripting->RunString("return function() steps = (steps or 0) + 1 end", 0, 1));
        actor->luahelper_AddEventCallback(leaf, "step", lua_gettop(state));
        // The function leaves the Lua stack before any marker passes, so the actor must hold its
        // own reference to it.
        lua_pop(state, 1);
        // No function: registered, runs nothing.
        lua_pushnumber(state, 3);
        actor->luahelper_AddEventCallback(leaf, "step", lua_gettop(state));
        lua_pop(state, 1);
        actor->luahelper_AddEventCallback(leaf, "step", 0);
        EXPECT_EQ(actor->GetEventCallbackCount(), 3u);

        // 8 updates are 0.16 seconds. The marker at frame 3 passes once, at 0.1 seconds, and the
        // loop of 30 frames would bring it again only after 1.1 seconds.
        Run(actor, 8);
        lua_getglobal(state, "steps");
        EXPECT_EQ(lua_tonumber(state, -1), 1.0);
        lua_pop(state, 1);
        // The actor goes before the scripting manager, since its callbacks refer to a function
        // living in that Lua state.
        m_Rig.Manager().Release(10, false);
        m_Rig.Manager().Flush();
    }
    Scripting::ScriptingManager::DestroyInst();
}

TEST_F(AnimatedActorTest, ForgedMessagesAndForeignLeavesAreHarmless)
{
    AnimatedActor* actor = AddAnimated(10);
    Counter counter;
    Anim::IAnimLeaf* leaf = actor->PlayAnimation("walk", 0.0f);
    actor->AddEventCallback(leaf, "step", AnimatedActor::EventDelegate(&counter, &Counter::Hit));
    // The message carries the callback id as its integer. 77 belongs to no callback and must do
    // nothing, while 1 is the id of the callback just added and runs it.
    Msg::Message forged(AnimatedActor::EventCallbackMessage);
    forged.SetIntData(77);
    actor->ProcessMessage(0, forged);
    EXPECT_EQ(counter.Hits, 0);
    forged.SetIntData(1);
    actor->ProcessMessage(0, forged);
    EXPECT_EQ(counter.Hits, 1);

    TestSupport::LogCapture log;
    AnimatedActor* other = AddAnimated(11);
    // This leaf is in the other actor's tree, so the callback is refused with a warning and the
    // count stays at 1.
    Anim::IAnimLeaf* foreign = other->PlayAnimation("wave", 0.0f);
    actor->AddEventCallback(foreign, "step", AnimatedActor::EventDelegate(&counter, &Counter::Hit));
    EXPECT_EQ(actor->GetEventCallbackCount(), 1u);
    EXPECT_NE(log.Text().find("WARNING> "), System::TString::npos);
}

TEST_F(AnimatedActorTest, BeforeItsInitialisationItPlaysNothingAndShowsTheBindPose)
{
    // Never registered, so it has no tree: playing returns null with a warning, and evaluating
    // falls back to the bind pose.
    auto* actor = static_cast<AnimatedActor*>(AnimatedActor::Inst());
    actor->SetModel(System::TString("hero"));
    TestSupport::LogCapture log;
    EXPECT_EQ(actor->PlayAnimation("walk", 0.3f), nullptr);
    actor->EvaluateAnimation(System::StartWithOneBitField, 20.0f);
    EXPECT_NE(log.Text().find("WARNING> "), System::TString::npos);
    EXPECT_EQ(actor->GetModel().Get()->GetTransform(2).GetPosition(), Math::Vec3(1, 0, 0));

    // A copy of an initialised actor takes its animation callback but no tree.
    AnimatedActor* source = AddAnimated(12, "walk");
    auto* copy = static_cast<AnimatedActor*>(source->Clone());
    EXPECT_EQ(copy->GetRoot(), nullptr);
    EXPECT_EQ(copy->GetAnimationCallback(), source->GetAnimationCallback());
    EXPECT_EQ(copy->GetDefaultAnim(), "walk");
    // Neither the copy nor the first actor was registered with the manager, so the test has to end
    // both itself.
    copy->Destruct(true);
    actor->Destruct(true);
}

} // namespace
