/*
 * Checks how the markers and the end of an animation turn into messages in a recording post
 * office. The fixture loads one pack with a looping and a held animation that carry the same
 * markers. Tests tie messages to marker names with AddEvent, advance time with Update and compare
 * what m_Rig.PostOffice recorded, in order. Where a test must act or look during delivery it hooks
 * OnDeliver, which runs before the outermost Update returns.
 */
#include "Anim/AnimBlender.h"
#include "Anim/AnimGroup.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "TestSupport/LogCapture.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace AnimTest;
using Anim::AnimLeafKeyFramedAnimation;

namespace
{

// Receiver id expected back in the posts; Listener + 1 serves where a second receiver must be told
// apart.
constexpr System::EntityId Listener = 42;

// 30 frames at 30 a second (1000 ms) with markers "spawn" at frame 6 (200 ms) and "release" at 15 (500 ms).
Anim::AnimationDesc Spawn(const char* name, bool loop)
{
    Anim::AnimationDesc animation = SwingAnimation(name, 30, 1, 0.0f, loop);
    // Listed out of frame order, yet the tests expect "spawn" before "release": events come by
    // frame, not by place in this list.
    animation.Markers = {{15.0f, "release"}, {6.0f, "spawn"}};
    return animation;
}

Msg::Message Special(const char* label)
{
    // The first test compares the type, string and integer with these same literals, so a change
    // here must be repeated there.
    Msg::Message message(0x360C49CC);
    message.SetScriptLabel(label);
    message.SetStringData("payload");
    message.SetIntData(7);
    return message;
}

class EventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // m_Group.
        ASSERT_TRUE(m_Rig.LoadPack("p.all", {{"G", {Spawn("loop", true), Spawn("hold", false)}}}));
        m_Group = m_Rig.Manager().QueryGroup("G", false);
    }
    System::TVector<System::TString> Labels() const
    {
        System::TVector<System::TString> labels;
        for (const RecordingPostOffice::Post& post : m_Rig.PostOffice.Posts)
            labels.push_back(post.Message.GetScriptLabel());
        return labels;
    }

    // As a fixture member it outlives the leaves that the tests build on their stack from m_Group.
    ManagerRig m_Rig;
    Anim::AnimGroup* m_Group = nullptr;
};

} // namespace

TEST_F(EventsTest, AnEventPostsItsMessageUnchangedFromTheManager)
{
    AnimLeafKeyFramedAnimation leaf(m_Group, "hold", false);
    leaf.AddEvent(Listener, Special("Spawn"), 0.0f, "spawn");
    leaf.AddEvent(Listener + 1, Special("Done"), 250.0f, Anim::IAnimNode::EventAnimationEnd);
    // 100 ms is short of "spawn" at 200 ms. The next step passes both markers and the end at 1000
    // ms, but no event was added for "release", so two posts are expected, not three.
    leaf.Update(100.0f);
    EXPECT_TRUE(m_Rig.PostOffice.Posts.empty());
    leaf.Update(1000.0f);
    ASSERT_EQ(m_Rig.PostOffice.Posts.size(), 2u);
    const RecordingPostOffice::Post& spawn = m_Rig.PostOffice.Posts[0];
    EXPECT_EQ(spawn.Sender, Anim::AnimationManager::ManagerId);
    EXPECT_EQ(spawn.Receiver, Listener);
    EXPECT_EQ(spawn.Message.GetType(), 0x360C49CCu);
    EXPECT_EQ(spawn.Message.GetScriptLabel(), "Spawn");
    EXPECT_EQ(spawn.Message.GetStringData(), "payload");
    EXPECT_EQ(spawn.Message.GetIntData(), 7);
    EXPECT_EQ(spawn.Delay, 0.0f);
    EXPECT_EQ(spawn.Extra, 0.0f);
    EXPECT_TRUE(spawn.DeleteAfter);
    EXPECT_EQ(spawn.TimeToLive, FLT_MAX);
    EXPECT_FALSE(spawn.Keep);
    EXPECT_EQ(m_Rig.PostOffice.Posts[1].Receiver, Listener + 1);
    // The delay is handed on to the post office and not waited out by the leaf: the post is
    // already there.
    EXPECT_EQ(m_Rig.PostOffice.Posts[1].Delay, 250.0f);
    // A held animation ends once.
    leaf.Update(1000.0f);
    EXPECT_EQ(m_Rig.PostOffice.Posts.size(), 2u);
}

TEST_F(EventsTest, ALoopRaisesItsMarkersAndEndOnEveryCycle)
{
    AnimLeafKeyFramedAnimation leaf(m_Group, "loop", false);
    leaf.AddEvent(Listener, Special("Spawn"), 0.0f, "spawn");
    leaf.AddEvent(Listener, Special("Release"), 0.0f, "release");
    leaf.AddEvent(Listener, Special("End"), 0.0f, Anim::IAnimNode::EventAnimationEnd);
    // "spawn" at 200 ms falls right on a step boundary (5 x 40), so it must not be raised both by
    // the step that ends there and by the one that starts there.
    for (int step = 0; step < 75; ++step)
        leaf.Update(40.0f); // 3000 ms: three cycles, the last end raised at the last step
    const System::TVector<System::TString> expected = {"Spawn", "Release", "End",     "Spawn", "Release",
                                                       "End",   "Spawn",   "Release", "End"};
    EXPECT_EQ(Labels(), expected);
    // A step over the end raises the markers before it, the end, then the markers after it.
    m_Rig.PostOffice.Posts.clear();
    // Jumping to 900 ms raises nothing by itself. The 400 ms step then reaches 1300 ms, which
    // wraps to 300: past the end and "spawn" at 200, short of "release" at 500.
    leaf.SetTime(900.0f);
    leaf.Update(400.0f);
    EXPECT_EQ(Labels(), (System::TVector<System::TString>{"End", "Spawn"}));
}

TEST_F(EventsTest, ALeafWithoutAnAnimationEndsAtItsFirstUpdate)
{
    TestSupport::LogCapture log;
    AnimLeafKeyFramedAnimation leaf(m_Group, "missing", false);
    leaf.AddEvent(Listener, Special("End"), 0.0f, Anim::IAnimNode::EventAnimationEnd);
    leaf.Update(20.0f);
    // A second update must not raise the end again.
    leaf.Update(20.0f);
    EXPECT_EQ(Labels(), (System::TVector<System::TString>{"End"}));
}

TEST_F(EventsTest, EventsGoOutWhenTheWholeTreeHasUpdated)
{
    Anim::AnimBlender root(1, false, "", false);
    AnimLeafKeyFramedAnimation first(m_Group, "hold", false);
    AnimLeafKeyFramedAnimation second(m_Group, "hold", false);
    root.AddChild(&first, 0.0f, 1.0f);
    // The 0.2 s fade-in is complete after the 300 ms step. A delivery made before this leaf was
    // updated would find it at time 0 and not fully faded in.
    root.AddChild(&second, 0.2f, 1.0f);
    first.AddEvent(Listener, Special("First"), 0.0f, "spawn");
    second.AddEvent(Listener, Special("Second"), 0.0f, "spawn");
    int delivered = 0;
    m_Rig.PostOffice.OnDeliver = [&](const RecordingPostOffice::Post&)
    {
        ++delivered;
        EXPECT_FLOAT_EQ(second.GetTime(), 300.0f);
        EXPECT_EQ(second.GetFade(), 1.0f);
        EXPECT_TRUE(root.IsActive());
    };
    root.Update(300.0f);
    // Without this count the checks inside the handler would pass unnoticed if it never ran.
    EXPECT_EQ(delivered, 2);
}

TEST_F(EventsTest, AHandlerMayDeleteTheLeafThatRaisedTheEvent)
{
    Anim::AnimBlender root(1, false, "", false);
    // On the heap, because the handler deletes it while root.Update is still running.
    auto* leaf = new AnimLeafKeyFramedAnimation(m_Group, "hold", false);
    root.AddChild(leaf, 0.0f, 1.0f);
    leaf->AddEvent(Listener, Special("Spawn"), 0.0f, "spawn");
    leaf->AddEvent(Listener, Special("Release"), 0.0f, "release");
    m_Rig.PostOffice.OnDeliver = [&](const RecordingPostOffice::Post& post)
    {
        if (post.Message.GetScriptLabel() == "Spawn")
        {
            // Taken out of the tree before the delete, so that root keeps no pointer to a freed
            // child.
            root.RemoveChild(leaf, 0.0f);
            delete leaf;
        }
    };
    root.Update(600.0f);
    // Both events were raised before the handler ran; the tree goes on without the leaf.
    EXPECT_EQ(Labels(), (System::TVector<System::TString>{"Spawn", "Release"}));
    EXPECT_EQ(root.GetNumChildren(), 0u);
    root.Update(600.0f);
    // With no child left, an update leaves the blender inactive.
    EXPECT_FALSE(root.IsActive());
}

TEST_F(EventsTest, AHandlerUpdatingATreeSendsItsEventsToo)
{
    AnimLeafKeyFramedAnimation outer(m_Group, "hold", false);
    AnimLeafKeyFramedAnimation inner(m_Group, "hold", false);
    outer.AddEvent(Listener, Special("Outer"), 0.0f, "spawn");
    inner.AddEvent(Listener, Special("Inner"), 0.0f, "spawn");
    m_Rig.PostOffice.OnDeliver = [&](const RecordingPostOffice::Post& post)
    {
        // Only "Outer" starts the inner update; without this check the delivery of "Inner" would
        // update the inner leaf again from within its own update.
        if (post.Message.GetScriptLabel() == "Outer")
            inner.Update(300.0f);
    };
    outer.Update(300.0f);
    EXPECT_EQ(Labels(), (System::TVector<System::TString>{"Outer", "Inner"}));
}

TEST_F(EventsTest, WithoutAPostOfficeEventsAreDroppedWithOneWarning)
{
    m_Rig.Manager().SetPostOffice(nullptr);
    AnimLeafKeyFramedAnimation leaf(m_Group, "hold", false);
    leaf.AddEvent(Listener, Special("Spawn"), 0.0f, "spawn");
    leaf.AddEvent(Listener, Special("Release"), 0.0f, "release");
    // Started after the leaf is set up, so only what the update logs is counted.
    TestSupport::LogCapture log;
    leaf.Update(600.0f);
    // Both dropped events are summed up in one line; the next count shows that no other warning
    // came with it.
    EXPECT_EQ(log.Count("WARNING> No post office for animation events: 2 dropped\n"), 1);
    EXPECT_EQ(log.Count("WARNING> "), 1);
    EXPECT_TRUE(m_Rig.PostOffice.Posts.empty());
}
