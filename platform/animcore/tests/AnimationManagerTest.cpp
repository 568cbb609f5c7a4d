/*
 * Follows loaded animations through the manager: how they are found by name and id, what reloading
 * and unloading do to groups, where expanded keys take their memory, and who keeps an animation
 * alive. Groups outlast their contents, so a group pointer taken early is used again after a
 * reload or an unload. The animations themselves are reference counted and may go away with the
 * unload unless somebody holds them. The last test runs the whole path, from a written pack
 * through leaves, blender and skeleton to a posted message.
 */
#include "Anim/AnimBlender.h"
#include "Anim/AnimGroup.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/KeyframedAnimation.h"
#include "System/IDDispenser.h"
#include "System/ManagersManager.h"
#include "System/MemoryAllocator.h"
#include "TestSupport/LogCapture.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

using namespace AnimTest;

namespace
{

// A 30-frame animation that swings two channels. With id 0 it can later be found under the id made
// from its name, so two packs that both hold "walk" share that id.
Anim::AnimationDesc Named(const char* name, System::EntityId id = 0)
{
    Anim::AnimationDesc animation = SwingAnimation(name, 30, 2, 0.3f, true);
    animation.Id = id;
    return animation;
}

class AnimationManagerTest : public testing::Test
{
protected:
    // The group name written here must never show up in the manager: a file loaded as a block goes
    // into the group named by the caller.
    void WriteBlock(const char* path, System::TVector<Anim::AnimationDesc> animations)
    {
        m_Rig.WriteFile(path, Anim::WriteAnimationFile({{"ignored", std::move(animations)}}));
    }

    ManagerRig m_Rig;
    // Bound to the rig's manager, so it has to stay declared after m_Rig; members are initialized
    // in the order of their declaration.
    Anim::AnimationManager& m_Manager = m_Rig.Manager();
};

} // namespace

TEST_F(AnimationManagerTest, IsTheRegisteredManagerOfItsId)
{
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(Anim::AnimationManager::ManagerId), &m_Manager);
    EXPECT_STREQ(m_Manager.GetName(), "AnimationManager");
    EXPECT_EQ(m_Manager.GetPostOffice(), &m_Rig.PostOffice);
    // Allocator 0 is the one in use until another is set.
    EXPECT_EQ(&m_Manager.GetAnimUncompressionAllocator(), &System::MemoryAllocator::GetAllocator(0));
}

TEST_F(AnimationManagerTest, GroupsAndAnimationsAreFoundByName)
{
    ASSERT_TRUE(m_Rig.LoadPack("animations/anims.all", {{"Walker", {Named("walk"), Named("idle")}}}));
    Anim::AnimGroup* walker = m_Manager.QueryGroup("Walker", false);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->GetName(), "Walker");
    // Names are compared with their case.
    EXPECT_EQ(m_Manager.QueryGroup("walker", false), nullptr);

    Anim::AnimationContainer* walk = m_Manager.Query("walk", walker);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetAnim()->GetName(), "walk");
    // Without a group there is no search through the others, even though "walk" is loaded.
    EXPECT_EQ(m_Manager.Query("walk", nullptr), nullptr);
    TestSupport::LogCapture log;
    EXPECT_EQ(m_Manager.Query("swim", walker), nullptr);
    EXPECT_EQ(log.Count("WARNING> No animation 'swim' in group 'Walker'\n"), 1);

    // Asked to create, the manager adds an empty group and returns that same one from then on.
    Anim::AnimGroup* made = m_Manager.QueryGroup("Later", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetNumAnimations(), 0u);
    EXPECT_EQ(m_Manager.QueryGroup("Later", false), made);
}

TEST_F(AnimationManagerTest, AnimationsAreFoundByIdInTheEarliestGroup)
{
    // "walk" is in both packs under one id, while "run" has an explicit id and is only in the
    // first.
    ASSERT_TRUE(m_Rig.LoadPack("first.all", {{"A", {Named("walk"), Named("run", 0x5000B138)}}}));
    ASSERT_TRUE(m_Rig.LoadPack("second.all", {{"B", {Named("walk")}}}));
    const Anim::KeyframedAnimation* walk =
        m_Manager.Query("walk", m_Manager.QueryGroup("A", false))->GetAnim();
    // Compared by address, since the "walk" in B has the same name and id and would pass any other
    // check.
    EXPECT_EQ(m_Manager.GetAnimData(System::IDDispenser::FromString("walk")), walk);
    EXPECT_EQ(m_Manager.GetAnimData(0x5000B138)->GetName(), "run");
    EXPECT_EQ(m_Manager.GetAnimData(0x12345678), nullptr);

    // An unknown id writes nothing.
    Anim::AnimationBuffer buffer;
    // Clears the bits that mark written channels, so a set bit afterwards can only come from the
    // playing.
    buffer.Clear();
    m_Manager.PlayOnBuffer(0x12345678, &buffer, AllChannels(), 3.0f, 2.0f, nullptr, false, true);
    EXPECT_FALSE(buffer.GetQuatsBitField().IsSet(0));
    m_Manager.PlayOnBuffer(0x5000B138, &buffer, AllChannels(), 3.0f, 2.0f, nullptr, false, true);
    EXPECT_TRUE(buffer.GetQuatsBitField().IsSet(0));

    // Unloading the first group lets the second answer.
    m_Manager.UnloadBinaryFile("first.all");
    // Checked by name, as the old pointer may no longer be followed after the unload. "run" has no
    // second holder, so its id finds nothing.
    EXPECT_EQ(m_Manager.GetAnimData(System::IDDispenser::FromString("walk"))->GetName(), "walk");
    EXPECT_EQ(m_Manager.GetAnimData(0x5000B138), nullptr);
}

TEST_F(AnimationManagerTest, ABlockIsOneGroupRefilledOnEachLoad)
{
    WriteBlock("scenes/intro.sdk", {Named("camera"), Named("hero")});
    Anim::AnimGroup* group = nullptr;
    // The third argument makes the file a block: its animations all land in the one group "Intro",
    // which is handed back through the pointer.
    ASSERT_TRUE(m_Manager.LoadBinaryFile("scenes/intro.sdk", "Intro", true, &group, false, true));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), "Intro");
    EXPECT_EQ(group->GetNumAnimations(), 2u);
    EXPECT_EQ(m_Manager.QueryGroup("ignored", false), nullptr);

    WriteBlock("scenes/intro.sdk", {Named("villain")});
    Anim::AnimGroup* again = nullptr;
    ASSERT_TRUE(m_Manager.LoadBinaryFile("scenes/intro.sdk", "Intro", true, &again, false, false));
    // The same object with new contents. Whoever kept the group pointer from the first load sees
    // "villain" and no longer "camera" or "hero".
    EXPECT_EQ(again, group);
    EXPECT_EQ(group->GetNumAnimations(), 1u);
    EXPECT_NE(group->Find("villain"), nullptr);

    // A failed load leaves the group as it was; unloading empties it, and the group lives on.
    EXPECT_FALSE(m_Manager.LoadBinaryFile("scenes/none.sdk", "Intro", true, &again, false, false));
    // Only the returned pointer is cleared; "villain" stays loaded in the group.
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(group->GetNumAnimations(), 1u);
    EXPECT_TRUE(m_Manager.UnloadBinaryFile("Intro"));
    EXPECT_EQ(group->GetNumAnimations(), 0u);
    EXPECT_EQ(m_Manager.QueryGroup("Intro", false), group);
    // Nothing is loaded under that name any more, so a second unload reports false.
    EXPECT_FALSE(m_Manager.UnloadBinaryFile("Intro"));
}

TEST_F(AnimationManagerTest, ReloadingAPackEmptiesTheGroupsItNoLongerHas)
{
    ASSERT_TRUE(m_Rig.LoadPack("p.all", {{"Keep", {Named("a")}}, {"Drop", {Named("b")}}}));
    // Taken before the reload and read after it, which works because a group that vanished from
    // the pack is emptied and not deleted.
    Anim::AnimGroup* drop = m_Manager.QueryGroup("Drop", false);
    ASSERT_TRUE(m_Rig.LoadPack("p.all", {{"Keep", {Named("a"), Named("c")}}}));
    EXPECT_EQ(m_Manager.QueryGroup("Keep", false)->GetNumAnimations(), 2u);
    EXPECT_EQ(drop->GetNumAnimations(), 0u);
}

TEST_F(AnimationManagerTest, UncompressingExpandsFromTheAllocatorSetAndAFlushGivesItBack)
{
    System::MemoryAllocator& large =
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
    // Other code in the process may use this allocator too, so only the difference to this figure
    // is checked.
    const std::size_t before = large.GetUsedMemory();
    // Must come before the load, which takes the memory for the expanded keys from whichever
    // allocator is set at that moment.
    m_Manager.SetAnimUncompressionAllocator(large);
    TestSupport::LogCapture log;
    m_Rig.WriteFile("anims.all",
                    Anim::WriteAnimationFile({{"W", {Named("a"), Named("b")}}, {"D", {Named("c")}}}));
    ASSERT_TRUE(m_Manager.LoadBinaryFile("anims.all", "anims.all", false, nullptr, true, true));
    // Put back before the flush on purpose: the memory has to return to the allocator it came
    // from, not to the one set now.
    m_Manager.SetAnimUncompressionAllocator(System::MemoryAllocator::GetAllocator(0));
    EXPECT_EQ(log.Count("DEBUG> Animation group 'W': 2 animations\n"), 1);
    EXPECT_EQ(log.Count("DEBUG> Animation group 'D': 1 animations\n"), 1);
    // Two swinging channels, keys every 10 of 30 frames: 6 rotations an animation.
    EXPECT_EQ(large.GetUsedMemory(), before + 3 * 6 * sizeof(Math::Quat));
    // The sum above is 18 rotations: three animations with two channels each, and keys at frames
    // 0, 10 and 20.
    EXPECT_TRUE(m_Manager.GetAnimData(System::IDDispenser::FromString("c"))->IsExpanded());

    m_Manager.FlushUncompressedAnimations();
    EXPECT_EQ(large.GetUsedMemory(), before);
    // Still found by its id after the flush; only the expanded copy of its keys is gone.
    EXPECT_FALSE(m_Manager.GetAnimData(System::IDDispenser::FromString("c"))->IsExpanded());
}

TEST_F(AnimationManagerTest, AHeldAnimationOutlivesItsGroupsUnload)
{
    ASSERT_TRUE(m_Rig.LoadPack("p.all", {{"Hero", {Named("wave")}}}));
    Anim::AnimGroup* hero = m_Manager.QueryGroup("Hero", false);
    Anim::KeyframedAnimation* wave = hero->Find("wave")->GetAnim();
    wave->AddRef(); // a borrower, as a cut-scene actor
    Anim::AnimLeafKeyFramedAnimation leaf(hero, "wave", true);
    // One reference each for the group, the borrower and the leaf.
    EXPECT_EQ(wave->GetRefCount(), 3u);

    // Takes away the group's reference only, which leaves 2, and the leaf can go on playing
    // without the group knowing the name.
    m_Manager.UnloadBinaryFile("p.all");
    EXPECT_EQ(hero->GetNumAnimations(), 0u);
    EXPECT_EQ(wave->GetRefCount(), 2u);
    leaf.Update(100.0f);
    Anim::AnimationBuffer buffer;
    buffer.Clear();
    leaf.Evaluate(&buffer, &buffer, AllChannels(), 0);
    EXPECT_TRUE(buffer.GetQuatsBitField().IsSet(1));
    EXPECT_EQ(wave->GetNumFrames(), 30u);
    // Pairs with the AddRef above; the leaf's own reference remains until the leaf goes.
    wave->Release();
}

TEST_F(AnimationManagerTest, AWrittenPackPlaysBlendedOnASkeletonWithEventsAsMessages)
{
    Anim::AnimationDesc walk = SwingAnimation("walk", 30, 4, 0.3f, true);
    // Frame 15 is reached after 500 ms, so the animation runs at 30 frames a second and its 30
    // frames last 1000 ms. All the playing in this test adds up to 900 ms, so the marker is passed
    // just once.
    walk.Markers = {{15.0f, "step"}};
    Anim::AnimationDesc run = SwingAnimation("run", 30, 4, 1.1f, true);
    ASSERT_TRUE(m_Rig.LoadPack("animations/anims.all", {{"Hero", {walk, run}}}));
    Anim::AnimGroup* hero = m_Manager.QueryGroup("Hero", false);
    ReadySkeleton skeleton(ChainSkeleton(4));

    Anim::AnimBlender root(2, false, "", true);
    // On the heap because the blender deletes the children it still holds when it is released with
    // them.
    auto* walking = new Anim::AnimLeafKeyFramedAnimation(hero, "walk", false);
    auto* running = new Anim::AnimLeafKeyFramedAnimation(hero, "run", false);
    walking->AddEvent(7, Msg::Message(0x360C49CC), 0.0f, "step");
    root.AddChild(walking, 0.0f, 1.0f);
    root.Refresh();
    // Plays frames of 20 ms and returns the joint's matrix of the last one. The order matters:
    // Update moves the fades and settles whether the tree is active, and only then are
    // UpdateActive and Evaluate of use. The pose buffer is borrowed from a stack, so each
    // PopBuffer needs its PushBuffer before the next frame.
    const auto play = [&](int frames) -> Math::Mat4
    {
        Math::Mat4 hand;
        for (int frame = 0; frame < frames; ++frame)
        {
            root.Update(20.0f);
            EXPECT_TRUE(root.IsActive());
            root.UpdateActive(20.0f);
            Anim::AnimationBuffer* pose = Anim::AnimationBuffer::PopBuffer();
            root.Evaluate(pose, pose, skeleton.Get().GetBoneBitField(), 0);
            skeleton.Get().EvaluateJoint(103, pose, Math::Mat4::Identity, &hand, nullptr);
            Anim::AnimationBuffer::PushBuffer();
        }
        return hand;
    };
    play(30); // 600 ms: the step at 500
    ASSERT_EQ(m_Rig.PostOffice.Posts.size(), 1u);
    EXPECT_EQ(m_Rig.PostOffice.Posts[0].Receiver, 7u);

    // Cross-fade to the run; halfway the pose lies between the two.
    root.AddChild(running, 0.2f, 1.0f);
    // Both fades last 0.2 s, which is ten steps of 20 ms. Five steps leave each at 0.5, ten end
    // the walk.
    root.RemoveChild(walking, 0.2f);
    const Math::Mat4 halfway = play(5);
    EXPECT_NEAR(walking->GetFade(), 0.5f, 1e-5f);
    Anim::AnimationBuffer alone;
    alone.Clear();
    walking->Evaluate(&alone, &alone, AllChannels(), 0);
    // Copied out, because the buffer is cleared and used again for the run.
    const Math::Quat walked = alone.GetQuats()[2];
    alone.Clear();
    running->Evaluate(&alone, &alone, AllChannels(), 0);
    Anim::AnimationBuffer* pose = Anim::AnimationBuffer::PopBuffer();
    root.Evaluate(pose, pose, AllChannels(), 0);
    // Two weights of 0.5 add up to 1, so neither normalizing nor the bind pose changes the mix,
    // and it equals the Slerp halfway.
    EXPECT_TRUE(SameRotation(pose->GetQuats()[2], Math::Quat::Slerp(walked, alone.GetQuats()[2], 0.5f)));
    Anim::AnimationBuffer::PushBuffer();

    // Five steps finish the fade and the other five show the run alone.
    const Math::Mat4 ran = play(10);
    EXPECT_FALSE(walking->IsUsed());
    EXPECT_EQ(root.GetNumChildren(), 1u);
    EXPECT_FALSE(Near(halfway, ran, 1e-3f));
    // No longer a child, so the release below would not delete it; the run still is one and goes
    // with the root.
    delete walking;
    root.Release(true);
}
