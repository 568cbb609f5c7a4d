/*
 * Blends two held poses and compares the mix with values worked out by hand, then checks how
 * children fade, become active, are taken out and are deleted. The poses don't change with time,
 * so a result depends only on equation, weights and fades. Activity is worked out by Refresh or
 * Update on the top node, and Evaluate follows after that. The ownership tests count destructor
 * calls and asserts in file-wide counters, which have to be set back before use.
 */
#include "Anim/AnimBlender.h"
#include "Anim/AnimGroup.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "System/Failure.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AnimTest;
using Anim::AnimBlender;
using Anim::AnimLeafKeyFramedAnimation;

namespace
{

// One pose held: channel 1 turned `angle` about z, moved `x` along x, scaled `scale`.
Anim::AnimationDesc Pose(const char* name, float angle, float x, float scale)
{
    // A single key at frame 0 on each track makes the pose the same at any time. Only channel 1
    // has tracks; the other channels show what the blender does with data it has nothing for.
    Anim::AnimationDesc animation;
    animation.Name = name;
    animation.Tracks.push_back(
        RotationTrack(1, {0}, {Math::Quat::FromAxisAngle(Math::Vec3(0, 0, 1), angle)}));
    animation.Tracks.push_back(ValueTrack(1, Anim::FileFormat::TrackTranslation, {0}, {{x, 0, 0}}));
    animation.Tracks.push_back(ValueTrack(1, Anim::FileFormat::TrackScale, {0}, {{scale, scale, scale}}));
    return animation;
}

// Holds for rotations about z alone, where z is the sine and w the cosine of half the angle. For a
// turn of 0.6, atan2 gives 0.3, which is doubled.
float AngleAboutZ(const Math::Quat& q)
{
    return 2.0f * std::atan2(q.z, q.w);
}

int s_Deleted = 0;

// A leaf that counts its own destruction, so a test can tell how many were deleted without
// touching freed memory.
class CountedLeaf : public AnimLeafKeyFramedAnimation
{
public:
    using AnimLeafKeyFramedAnimation::AnimLeafKeyFramedAnimation;
    ~CountedLeaf() override { ++s_Deleted; }
};

int s_Asserts = 0;
// Stands in for the assert handler and returns, so that a test can provoke an assert, carry on and
// check what was left behind.
void CountAssert(const char*, const char*, int)
{
    ++s_Asserts;
}

class BlenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A is turned 0.2, at x 2 and scaled 2; B is turned 1.0, at x 6 and scaled 4. The expected
        // values in the table below are mixes of these.
        ASSERT_TRUE(
            m_Rig.LoadPack("p.all", {{"G", {Pose("A", 0.2f, 2.0f, 2.0f), Pose("B", 1.0f, 6.0f, 4.0f)}}}));
        m_Group = m_Rig.Manager().QueryGroup("G", false);
        s_Deleted = 0;
    }

    ManagerRig m_Rig;
    Anim::AnimGroup* m_Group = nullptr;
    Anim::AnimationBuffer m_Out;
};

} // namespace

TEST_F(BlenderTest, EachEquationMixesTheChildrenAsItSays)
{
    struct Case
    {
        const char* Name;
        unsigned Equation;
        bool Additive, Normalize;
        float WeightA, WeightB;
        // False when the weights add up to nothing: the blender is then inactive and must leave
        // the output as it was.
        bool Written;
        float X, Angle, Scale;
    };
    // Equation 1 divides by the sum: weights 1 and 3 give x = (2 + 18) / 4 = 5. Equation 2 hands
    // out a total of 1 in order: with 0.6 and 0.6 the second child gets 0.4, so x = 1.2 + 2.4 =
    // 3.6; with 0.25 twice the bind pose fills the other half, so the scale is 0.5 + 1 + 0.5 = 2.
    // Equation 0 adds up moves and turns and multiplies scales, where a weight of 0.5 turns scale
    // 4 into 2.5: onto the base that is 2 * 2 * 2.5 = 10.
    const Case cases[] = {
        {"cross-fade, equal", 1, false, false, 1.0f, 1.0f, true, 4.0f, 0.6f, 3.0f},
        {"cross-fade, 1 to 3", 1, false, false, 1.0f, 3.0f, true, 5.0f, 0.8f, 3.5f},
        {"cross-fade divides a small sum", 1, false, false, 0.25f, 0.25f, true, 4.0f, 0.6f, 3.0f},
        {"cross-fade of nothing writes nothing", 1, false, false, 0.0f, 0.0f, false, 0, 0, 0},
        {"bind pose fills below 1", 2, false, false, 0.25f, 0.25f, true, 2.0f, 0.3f, 2.0f},
        {"the first child takes all of 1", 2, false, false, 1.0f, 1.0f, true, 2.0f, 0.2f, 2.0f},
        {"later children take what is left", 2, false, false, 0.6f, 0.6f, true, 3.6f, 0.52f, 2.8f},
        {"normalizing divides a sum above 1", 2, false, true, 1.0f, 1.0f, true, 4.0f, 0.6f, 3.0f},
        {"normalizing still fills below 1", 2, false, true, 0.25f, 0.25f, true, 2.0f, 0.3f, 2.0f},
        {"equation 2 of nothing writes nothing", 2, false, false, 0.0f, 0.0f, false, 0, 0, 0},
        // Onto the base pose: turned 0.5, at x 10, scaled 2.
        {"composing onto the base", 0, true, false, 1.0f, 0.5f, true, 15.0f, 1.2f, 10.0f},
        {"composing alone starts from the bind pose", 0, false, false, 1.0f, 0.5f, true, 5.0f, 0.7f, 5.0f},
        {"a cross-fade composed onto the base", 1, true, false, 1.0f, 1.0f, true, 14.0f, 1.1f, 6.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        AnimBlender blender(c.Equation, c.Additive, "", c.Normalize);
        // Declared after the blender, the leaves are destroyed first and while still held. That
        // works because a node takes itself out of its blender.
        AnimLeafKeyFramedAnimation a(m_Group, "A", false);
        AnimLeafKeyFramedAnimation b(m_Group, "B", false);
        // A fade of zero seconds is complete at once, so the weight alone decides the share.
        blender.AddChild(&a, 0.0f, c.WeightA);
        blender.AddChild(&b, 0.0f, c.WeightB);
        blender.Refresh();
        EXPECT_EQ(blender.IsActive(), c.Written);
        // Channel 1 gets a base pose with its bits set, for the additive cases to build on and the
        // others to replace.
        m_Out.Clear();
        m_Out.GetQuats()[1] = Math::Quat::FromAxisAngle(Math::Vec3(0, 0, 1), 0.5f);
        m_Out.GetTrans()[1] = Math::Vec3(10, 0, 0);
        m_Out.GetScales()[1] = Math::Vec3(2, 2, 2);
        m_Out.GetQuatsBitField().Set(1);
        m_Out.GetTransBitField().Set(1);
        m_Out.GetScalesBitField().Set(1);
        // A value without its bit: channel 2 is asked for but no child has it, so neither the
        // value nor the bit may change.
        m_Out.GetTrans()[2] = Math::Vec3(7, 7, 7);
        // The output is the base, as the actors evaluate.
        blender.Evaluate(&m_Out, &m_Out, AllChannels(), 0);
        EXPECT_FALSE(m_Out.GetTransBitField().IsSet(2));
        EXPECT_TRUE(Near(m_Out.GetTrans()[2], Math::Vec3(7, 7, 7), 0.0f));
        if (!c.Written)
        {
            EXPECT_TRUE(Near(m_Out.GetTrans()[1], Math::Vec3(10, 0, 0), 0.0f));
            continue;
        }
        EXPECT_NEAR(m_Out.GetTrans()[1].x, c.X, 1e-4f);
        EXPECT_NEAR(AngleAboutZ(m_Out.GetQuats()[1]), c.Angle, 1e-3f);
        EXPECT_TRUE(Near(m_Out.GetScales()[1], Math::Vec3(c.Scale, c.Scale, c.Scale), 1e-4f));
    }
}

TEST_F(BlenderTest, FadesRunInTwentyMillisecondStepsAndARemovedChildLeavesAtTheEnd)
{
    AnimBlender blender(2, false, "", true);
    blender.SetSpeed(3.0f); // fades run on the raw step
    AnimLeafKeyFramedAnimation leaf(m_Group, "A", false);
    EXPECT_FALSE(leaf.IsUsed());
    // The weight holds from the start; only the fade climbs from 0.
    blender.AddChild(&leaf, 0.1f, 0.8f);
    EXPECT_TRUE(leaf.IsUsed());
    EXPECT_EQ(leaf.GetWeight(), 0.8f);
    EXPECT_EQ(leaf.GetFade(), 0.0f);
    for (int step = 1; step <= 5; ++step)
    {
        blender.Update(20.0f);
        // 20 ms of a 100 ms fade is 0.2 a step. If the speed of 3 counted, the first step would
        // already give 0.6.
        EXPECT_NEAR(leaf.GetFade(), 0.2f * step, 1e-5f) << step;
        EXPECT_TRUE(blender.IsActive());
    }
    blender.RemoveChild(&leaf, 0.1f);
    for (int step = 1; step <= 5; ++step)
    {
        // Tested before the step, so the child is still held going into the fifth one, the step
        // that brings the fade to 0 and lets it go.
        EXPECT_TRUE(leaf.IsUsed()) << step;
        blender.Update(20.0f);
        EXPECT_NEAR(leaf.GetFade(), 1.0f - 0.2f * step, 1e-5f) << step;
    }
    EXPECT_FALSE(leaf.IsUsed());
    EXPECT_EQ(blender.GetNumChildren(), 0u);
    EXPECT_FALSE(blender.IsActive());
}

TEST_F(BlenderTest, AChildFadingOutCanBeTakenBackAndZeroSecondsActAtOnce)
{
    AnimBlender blender(1, false, "", false);
    AnimLeafKeyFramedAnimation leaf(m_Group, "A", false);
    blender.AddChild(&leaf, 0.0f, 1.0f);
    EXPECT_EQ(leaf.GetFade(), 1.0f);
    blender.RemoveChild(&leaf, 0.1f);
    blender.Update(40.0f);
    blender.AddChild(&leaf, 0.1f, 1.0f);
    // 40 ms of the 100 ms fade-out took it from 1 to 0.6. Adding the child again starts from
    // there, not from 0, so the pose doesn't jump.
    EXPECT_NEAR(leaf.GetFade(), 0.6f, 1e-5f);
    blender.Update(200.0f);
    // The earlier removal is called off as well; otherwise the child would have left by now. The
    // fade stops at 1 although 200 ms is twice what it needed.
    EXPECT_TRUE(leaf.IsUsed());
    EXPECT_EQ(leaf.GetFade(), 1.0f);
    // A fade with detach, as the pieces end their actions.
    leaf.FadeTo(0.0f, 0.0f, true);
    EXPECT_FALSE(leaf.IsUsed());
    blender.RemoveChild(&leaf, 0.0f); // no child any more: nothing
    leaf.SetWeights(0.3f, 0.7f);
    EXPECT_EQ(leaf.GetWeight(), 0.3f);
    EXPECT_EQ(leaf.GetFade(), 0.7f);
}

TEST_F(BlenderTest, ActivityIsSettledByRefreshAllTheWayDown)
{
    AnimBlender root(2, false, "", true);
    AnimBlender sequence(1, false, "", true);
    AnimLeafKeyFramedAnimation leaf(m_Group, "A", false);
    root.AddChild(&sequence, 0.0f, 1.0f);
    root.Refresh();
    // A blender that holds only an empty blender has nothing to play.
    EXPECT_FALSE(root.IsActive());
    sequence.AddChild(&leaf, 0.0f, 1.0f);
    // Adding a leaf further down doesn't reach the root by itself; it keeps its old answer until
    // the next Refresh.
    EXPECT_FALSE(root.IsActive());
    root.Refresh();
    EXPECT_TRUE(sequence.IsActive());
    EXPECT_TRUE(root.IsActive());
    leaf.SetEnabled(false);
    // Update settles the activity too, so disabling a leaf needs no Refresh of its own.
    root.Update(10.0f);
    EXPECT_FALSE(root.IsActive());
    leaf.SetEnabled(true);
    // Weight 0 with a full fade: enabled and held, but without any share, which counts as
    // inactive.
    leaf.SetWeights(0.0f, 1.0f);
    root.Refresh();
    EXPECT_FALSE(root.IsActive());
    EXPECT_TRUE(root.Contains(&leaf));
    // A node contains itself, and the search goes downwards only.
    EXPECT_TRUE(root.Contains(&root));
    EXPECT_FALSE(leaf.Contains(&root));
}

TEST_F(BlenderTest, ReleasingWithChildrenDeletesOnlyTheUnheldOnes)
{
    auto* root = new AnimBlender(2, false, "", true);
    auto* middle = new AnimBlender(1, false, "", true);
    auto* alone = new CountedLeaf(m_Group, "A", false);
    auto* shared = new CountedLeaf(m_Group, "B", false);
    // A second holder of "shared", which is what keeps that leaf alive when the first tree goes.
    AnimBlender other(1, false, "", false);
    root->AddChild(middle, 0.0f, 1.0f);
    middle->AddChild(alone, 0.0f, 1.0f);
    middle->AddChild(shared, 0.0f, 1.0f);
    other.AddChild(shared, 0.0f, 1.0f);
    root->Release(true);
    // The release deletes the nodes below and not the root, so that is still to be deleted here.
    delete root;
    // Only "alone" so far. The blender in the middle goes as well, but is not of the counted
    // class.
    EXPECT_EQ(s_Deleted, 1);
    EXPECT_EQ(other.GetNumChildren(), 1u);
    // With its last holder gone, "shared" is deleted too.
    other.Release(true);
    EXPECT_EQ(s_Deleted, 2);
}

TEST_F(BlenderTest, DeletingAHeldNodeTakesItOutOfItsBlender)
{
    AnimBlender blender(1, false, "", false);
    auto* leaf = new AnimLeafKeyFramedAnimation(m_Group, "A", false);
    blender.AddChild(leaf, 0.0f, 1.0f);
    delete leaf;
    EXPECT_EQ(blender.GetNumChildren(), 0u);
    {
        // The other way round: the blender is declared last and dies first, while it still holds
        // the leaf. The leaf's destructor then must not reach for a blender that is gone.
        AnimLeafKeyFramedAnimation kept(m_Group, "A", false);
        AnimBlender gone(1, false, "", false);
        gone.AddChild(&kept, 0.0f, 1.0f);
        EXPECT_TRUE(kept.IsUsed());
    }
}

TEST_F(BlenderTest, ABlenderCannotHoldItselfOrANodeAboveIt)
{
    s_Asserts = 0;
    // The handler is global, so the old one is kept and set again at the end for the tests that
    // follow.
    const System::AssertHandler previous = System::SetAssertHandler(CountAssert);
    AnimBlender root(1, false, "", false);
    AnimBlender child(1, false, "", false);
    root.AddChild(&child, 0.0f, 1.0f);
    // Both calls would close a circle, in which a walk down the tree, such as Refresh, would never
    // end. Each raises one assert and adds nothing.
    child.AddChild(&root, 0.0f, 1.0f);
    root.AddChild(&root, 0.0f, 1.0f);
    EXPECT_EQ(s_Asserts, 2);
    EXPECT_EQ(child.GetNumChildren(), 0u);
    EXPECT_EQ(root.GetNumChildren(), 1u);
    System::SetAssertHandler(previous);
}
