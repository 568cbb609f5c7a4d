/*
 * Checks the leaf that plays one animation of a group: how steps of time move it, and which frame
 * it writes into a pose. The fixture's animations have an x translation equal to the frame number,
 * so ShownFrame reads the frame back from the evaluated buffer. Tests drive a leaf with Update,
 * SetTime or SetNormalizedTime and compare its time, state and shown frame. Leaf times are in
 * milliseconds, while fades and the second argument of SetNormalizedTime are in seconds.
 */
#include "Anim/AnimBlender.h"
#include "Anim/AnimGroup.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/KeyframedAnimation.h"
#include "TestSupport/LogCapture.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

using namespace AnimTest;
using Anim::AnimLeafKeyFramedAnimation;

namespace
{

// 30 frames at 30 a second (1000 ms); channel 0 moves along x by one unit a frame, so the pose shows the
// frame.
Anim::AnimationDesc Cycle(const char* name, bool loop)
{
    Anim::AnimationDesc animation;
    animation.Name = name;
    animation.NumFrames = 30;
    // Blending has to be on: with only two keys, the lower one would otherwise hold and x would
    // stay 0 up to frame 30.
    animation.Flags = Anim::FileFormat::AnimBlending | (loop ? Anim::FileFormat::AnimLoop : 0u);
    animation.Tracks.push_back(
        ValueTrack(0, Anim::FileFormat::TrackTranslation, {0, 30}, {{0, 0, 0}, {30, 0, 0}}));
    return animation;
}

class LeafTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.LoadPack("p.all", {{"G", {Cycle("loop", true), Cycle("hold", false)}}}));
        m_Group = m_Rig.Manager().QueryGroup("G", false);
    }
    // The frame the leaf's pose shows.
    float ShownFrame(AnimLeafKeyFramedAnimation& leaf)
    {
        // Cleared so that a channel set by an earlier call is not taken for this leaf's output.
        m_Buffer.Clear();
        leaf.Evaluate(&m_Buffer, &m_Buffer, AllChannels(), 0);
        return m_Buffer.GetTrans()[0].x;
    }

    ManagerRig m_Rig;
    Anim::AnimGroup* m_Group = nullptr;
    Anim::AnimationBuffer m_Buffer;
};

} // namespace

TEST_F(LeafTest, AMissingAnimationWarnsOnceAndPlaysNothing)
{
    struct Case
    {
        bool WithGroup;
        const char* Warning;
    };
    const Case cases[] = {{false, "WARNING> No animation group for 'walk': the leaf plays nothing\n"},
                          {true, "WARNING> No animation 'walk' in group 'G': the leaf plays nothing\n"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Warning);
        // Created before the leaf, because the warning is logged during construction, and anew for
        // each case, so that the counts start at zero.
        TestSupport::LogCapture log;
        AnimLeafKeyFramedAnimation leaf(c.WithGroup ? m_Group : nullptr, "walk", true);
        EXPECT_EQ(log.Count(c.Warning), 1);
        EXPECT_EQ(log.Count("WARNING> "), 1);
        EXPECT_FALSE(leaf.IsActive());
        EXPECT_FALSE(leaf.IsPlaying());
        EXPECT_EQ(leaf.GetAnimation(), nullptr);
        EXPECT_EQ(leaf.GetNumFrames(), 0u);
        EXPECT_EQ(leaf.GetLength(), 0.0f);
        // Neither call may fail without an animation. The length is 0, so there is nothing to
        // divide by and the normalized time is expected to stay 0.
        leaf.Update(100.0f);
        leaf.SetNormalizedTime(0.5f, 0.0f);
        EXPECT_EQ(leaf.GetNormalizedTime(), 0.0f);
        m_Buffer.Clear();
        leaf.Evaluate(&m_Buffer, &m_Buffer, AllChannels(), 0);
        EXPECT_FALSE(m_Buffer.GetTransBitField().IsSet(0));
    }
}

TEST_F(LeafTest, TimeRunsByTheStepTimesItsOwnAndItsParentsSpeeds)
{
    auto* leaf = new AnimLeafKeyFramedAnimation(m_Group, "loop", false);
    auto* middle = new Anim::AnimBlender(2, false, "", false);
    Anim::AnimBlender root(1, false, "", false);
    middle->AddChild(leaf, 0.0f, 1.0f);
    root.AddChild(middle, 0.0f, 1.0f);
    EXPECT_EQ(leaf->GetSpeed(), 1.0f);
    leaf->SetSpeed(3.0f);
    middle->SetSpeed(0.5f);
    root.SetSpeed(2.0f);
    // The speeds multiply down the tree: 10 x 2 x 0.5 x 3 = 30 ms, which at 30 frames a second is
    // frame 0.9.
    root.Update(10.0f);
    EXPECT_FLOAT_EQ(leaf->GetTime(), 30.0f);
    EXPECT_FLOAT_EQ(ShownFrame(*leaf), 0.9f);
    // Updated alone, only its own speed counts.
    leaf->Update(10.0f);
    // The 30 ms already played plus 10 x 3.
    EXPECT_FLOAT_EQ(leaf->GetTime(), 60.0f);
    root.Release(true);
}

TEST_F(LeafTest, ALoopWrapsAndAHeldAnimationStaysOnItsLastFrame)
{
    AnimLeafKeyFramedAnimation loop(m_Group, "loop", false);
    AnimLeafKeyFramedAnimation hold(m_Group, "hold", false);
    EXPECT_EQ(loop.GetLength(), 1000.0f);
    EXPECT_EQ(loop.GetNumFrames(), 30u);
    // Both run 200 ms over the 1000 ms length: the loop keeps the remainder, the held one stops at
    // 1000.
    loop.Update(1200.0f);
    hold.Update(1200.0f);
    EXPECT_FLOAT_EQ(loop.GetTime(), 200.0f);
    EXPECT_TRUE(loop.IsPlaying());
    EXPECT_FLOAT_EQ(hold.GetTime(), 1000.0f);
    EXPECT_FALSE(hold.IsPlaying());
    // At its end a held leaf no longer plays but stays active, since it still supplies its last
    // pose.
    EXPECT_TRUE(hold.IsActive());
    EXPECT_FLOAT_EQ(hold.GetNormalizedTime(), 1.0f);
    // The end is frame 30, the length itself, and not the last index 29.
    EXPECT_FLOAT_EQ(ShownFrame(hold), 30.0f);
    hold.Rewind();
    EXPECT_EQ(hold.GetTime(), 0.0f);
    EXPECT_TRUE(hold.IsPlaying());
}

TEST_F(LeafTest, TheNormalizedTimeWrapsALoopAndStaysWithinAHeldCycle)
{
    struct Case
    {
        const char* Name;
        // Seconds is added on top of the fraction: 0.25 x 1000 + 0.1 x 1000 = 350 ms. A held
        // animation is then limited to 0 to 1000; a loop keeps the remainder, so 1.0 gives 0 and
        // -0.25 gives 750.
        float Fraction, Seconds, Time;
    };
    const Case cases[] = {
        {"hold", 0.5f, 0.0f, 500.0f},   {"hold", 1.0f, 0.0f, 1000.0f}, {"hold", 1.5f, 0.0f, 1000.0f},
        {"hold", -1.0f, 0.0f, 0.0f},    {"hold", 0.25f, 0.1f, 350.0f}, {"loop", 1.0f, 0.0f, 0.0f},
        {"loop", 1.25f, 0.0f, 250.0f},  {"loop", 1.9f, 0.0f, 900.0f},  {"loop", 2.0f, 0.0f, 0.0f},
        {"loop", -0.25f, 0.0f, 750.0f}, {"loop", 0.0f, 1.5f, 500.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Name << " " << c.Fraction << " " << c.Seconds);
        AnimLeafKeyFramedAnimation leaf(m_Group, c.Name, false);
        leaf.SetNormalizedTime(c.Fraction, c.Seconds);
        EXPECT_NEAR(leaf.GetTime(), c.Time, 1e-3f);
        EXPECT_NEAR(leaf.GetNormalizedTime(), c.Time / 1000.0f, 1e-6f);
        // 30 frames in 1000 ms make 0.03 frames a millisecond.
        EXPECT_NEAR(ShownFrame(leaf), c.Time * 0.03f, 1e-3f);
    }
    AnimLeafKeyFramedAnimation leaf(m_Group, "loop", false);
    // SetTime wraps a loop as well: 2300 ms is two whole cycles and 300.
    leaf.SetTime(2300.0f);
    EXPECT_NEAR(leaf.GetTime(), 300.0f, 1e-3f);
}

TEST_F(LeafTest, RotationsExpandAtTheLeafsCreationWhenAsked)
{
    m_Rig.Manager().FlushUncompressedAnimations();
    // This animation has no rotation track, yet its expanded state is expected to change all the
    // same.
    const Anim::KeyframedAnimation* loop = m_Group->Find("loop")->GetAnim();
    {
        AnimLeafKeyFramedAnimation later(m_Group, "loop", false);
        EXPECT_FALSE(loop->IsExpanded());
        // Evaluating the pose is what expands the animation; creating the leaf with false did not.
        ShownFrame(later);
        EXPECT_TRUE(loop->IsExpanded());
    }
    m_Rig.Manager().FlushUncompressedAnimations();
    AnimLeafKeyFramedAnimation now(m_Group, "loop", true);
    EXPECT_TRUE(loop->IsExpanded());
}

TEST_F(LeafTest, RootOffsetExtractionKeepsTheRootWithinItsRange)
{
    AnimLeafKeyFramedAnimation leaf(m_Group, "hold", false);
    // The limits come larger first and the direction has length 2, yet x is expected to stay
    // between 5 and 10: neither changes the result here. Without a skeleton, channel 0 is taken as
    // the root.
    leaf.SetRootOffsetExtraction(true, nullptr, 10.0f, 5.0f, Math::Vec3(2, 0, 0));
    const struct
    {
        // The times are frames 2, 7 and 20: below the range, within it and above it.
        float Time, X;
    } cases[] = {{66.67f, 5.0f}, {233.33f, 7.0f}, {666.67f, 10.0f}};
    for (const auto& c : cases)
    {
        leaf.SetTime(c.Time);
        EXPECT_NEAR(ShownFrame(leaf), c.X, 1e-3f);
    }
    // The root is the channel of the skeleton's joint 0; a root that is not animated keeps nothing.
    Anim::SkeletonDesc desc = ChainSkeleton(2);
    desc.Joints[0].Channel = Anim::Skeleton::NotAnimated;
    ReadySkeleton skeleton(desc);
    // The time is still 666.67 ms from the last case, so an x of 20 is the untouched frame.
    leaf.SetRootOffsetExtraction(true, &skeleton.Get(), 5.0f, 10.0f, Math::Vec3(1, 0, 0));
    EXPECT_NEAR(ShownFrame(leaf), 20.0f, 1e-3f);
    // Without a skeleton the limits would apply to channel 0, so 20 shows that false turns them
    // off.
    leaf.SetRootOffsetExtraction(false, nullptr, 5.0f, 10.0f, Math::Vec3(1, 0, 0));
    EXPECT_NEAR(ShownFrame(leaf), 20.0f, 1e-3f);
}

TEST_F(LeafTest, ADisabledLeafIsInactiveAndItsTimeStands)
{
    AnimLeafKeyFramedAnimation leaf(m_Group, "loop", false);
    leaf.Update(100.0f);
    leaf.SetEnabled(false);
    leaf.FadeTo(0.0f, 0.2f, false);
    // The fade goes on while the leaf is disabled: 100 ms of 0.2 s takes it from 1 to 0.5. Only
    // the playing time stands still.
    leaf.Update(100.0f);
    EXPECT_FALSE(leaf.IsActive());
    EXPECT_FALSE(leaf.IsPlaying());
    EXPECT_FLOAT_EQ(leaf.GetTime(), 100.0f);
    EXPECT_FLOAT_EQ(leaf.GetFade(), 0.5f);
    m_Buffer.Clear();
    leaf.Evaluate(&m_Buffer, &m_Buffer, AllChannels(), 0);
    EXPECT_FALSE(m_Buffer.GetTransBitField().IsSet(0));
}
