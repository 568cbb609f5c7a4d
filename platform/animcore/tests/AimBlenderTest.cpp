/*
 * Aims a small three-joint arm at points in the world and measures the angle that remains. Each
 * aiming test picks angle limits for the shoulder and the hand, lets the blender write a pose, and
 * then follows that pose through the skeleton to see where the hand points. The last tests cover
 * the cases where no aiming may happen: a chain that names a joint the skeleton lacks, no target,
 * and no setup callback.
 */
#include "Anim/AnimAimBlender.h"
#include "Anim/ConstraintsWriter.h"
#include "TestSupport/LogCapture.h"
#include "support/AnimTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AnimTest;

namespace
{

const float Pi = 3.14159265f;

// A shoulder one unit above the root and a hand one unit along the shoulder's x; the right arm is chain 2.
Anim::SkeletonDesc Arm()
{
    Anim::SkeletonDesc desc;
    desc.Joints.resize(3);
    desc.Joints[1].Parent = 0;
    desc.Joints[1].BindLocal = Math::Mat4(Math::Mat3::Identity, Math::Vec3(0, 1, 0));
    desc.Joints[2].Parent = 1;
    // The number AngleLeft later passes to EvaluateJoint, which looks joints up by number rather
    // than by index.
    desc.Joints[2].Number = 2;
    desc.Joints[2].BindLocal = Math::Mat4(Math::Mat3::Identity, Math::Vec3(1, 0, 0));
    return desc;
}

// Gives each joint the same range of radians either way on all three axes, with the root fixed at
// zero. The chain names the shoulder first, then the hand.
Anim::ConstraintsDesc Limits(float shoulder, float hand)
{
    Anim::ConstraintsDesc desc;
    desc.Joints = {{{0, 0, 0}, {0, 0, 0}},
                   {{-shoulder, -shoulder, -shoulder}, {shoulder, shoulder, shoulder}},
                   {{-hand, -hand, -hand}, {hand, hand, hand}}};
    desc.Chains[Anim::AnimAimBlender::RightArm] = {1, 2};
    return desc;
}

// Both turned and moved, so that aiming in the model's space without allowing for the world matrix
// would miss.
const Math::Mat4 World(Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(Math::Vec3(0, 1, 0), 0.5f)),
                       Math::Vec3(3, 0, 1));

struct Model
{
    const Anim::AnimConstraints* Constraints;
    const Anim::Skeleton* Skeleton;
};

// The setup callback handed to the blender. It reads userData as a Model, so that must outlive the
// blender's use of it.
void Supply(void* userData, Anim::AimSetup& setup)
{
    const Model& model = *static_cast<const Model*>(userData);
    setup.Constraints = model.Constraints;
    setup.Bones = model.Skeleton;
    setup.World = World;
}

class AimBlenderTest : public testing::Test
{
protected:
    // Aims the hand's x axis at `target` (world) under the limits; returns the angle left between the
    // hand's aim and the target, and leaves the pose in m_Pose.
    float Aim(const Anim::ConstraintsDesc& limits, const Math::Vec3& target)
    {
        InPlaceImage constraints(Anim::WriteConstraintsImage(limits, false));
        EXPECT_TRUE(constraints.AsConstraints().Initialize(false, constraints.Size()));
        Model model{&constraints.AsConstraints(), &m_Skeleton.Get()};
        Anim::AnimAimBlender blender(Anim::AnimAimBlender::RightArm, Supply, &model);
        blender.SetReferenceFrame(Math::Mat3::Identity);
        blender.SetTarget(target);
        blender.UpdateActive(20.0f);
        // Emptied first, so that a rotation bit found afterwards was set by this evaluation.
        m_Pose.Clear();
        blender.Evaluate(&m_Pose, &m_Pose, AllChannels(), 0);
        return AngleLeft(target);
    }
    float AngleLeft(const Math::Vec3& target)
    {
        Math::Mat4 hand;
        m_Skeleton.Get().EvaluateJoint(2, &m_Pose, World, &hand, nullptr);
        // TransformVector leaves the position out, as an aim is a direction; the target's
        // direction is taken from the hand's own place.
        const Math::Vec3 aim = hand.TransformVector(Math::Vec3(1, 0, 0)).Normalized();
        // Rounding can push the dot product of two unit vectors just above 1, where acos would
        // give NaN.
        return std::acos(std::fmin(1.0f, aim.Dot((target - hand.GetPosition()).Normalized())));
    }
    Math::Vec3 Angles(unsigned channel)
    {
        Math::Vec3 angles;
        Math::Mat3::ToEuler(angles, Math::Mat3::FromQuat(m_Pose.GetQuats()[channel]), 0);
        return angles;
    }

    ReadySkeleton m_Skeleton{Arm()};
    Anim::AnimationBuffer m_Pose;
};

} // namespace

TEST_F(AimBlenderTest, AFreeHandAimsRightAtTheTarget)
{
    // Straight above the hand, in the model's space.
    const Math::Vec3 target = World.TransformPoint(Math::Vec3(1, 4, 0));
    // The hand starts at (1, 1, 0) in the model's space, pointing along x, and the target is 3
    // units above it: a right angle.
    EXPECT_NEAR(AngleLeft(target), Pi / 2, 1e-4f) << "the arm starts level";
    EXPECT_LT(Aim(Limits(Pi, Pi), target), 1e-3f);
    EXPECT_TRUE(m_Pose.GetQuatsBitField().IsSet(2));
    // The shoulder had nothing left to do.
    EXPECT_FALSE(m_Pose.GetQuatsBitField().IsSet(1));
}

TEST_F(AimBlenderTest, WhatTheHandCannotTurnTheShoulderMakesUp)
{
    // The target is far off because turning the shoulder also moves the hand. After a quarter turn
    // the hand is at (0, 2, 0), and the way to (1, 200, 0) is about 1/198 = 0.005 radians off
    // vertical, within the tolerance.
    const Math::Vec3 target = World.TransformPoint(Math::Vec3(1, 200, 0));
    EXPECT_LT(Aim(Limits(Pi, 0.0f), target), 0.01f);
    EXPECT_TRUE(SameRotation(m_Pose.GetQuats()[2], Math::Quat::Identity));
    // A quarter turn about z (the maths library's angles turn row vectors the other way).
    EXPECT_NEAR(std::fabs(Angles(1).z), Pi / 2, 0.01f);
}

TEST_F(AimBlenderTest, EveryJointStaysWithinItsLimits)
{
    const Math::Vec3 target = World.TransformPoint(Math::Vec3(1, 4, 0));
    const float left = Aim(Limits(0.1f, 0.2f), target);
    // Shoulder and hand turn the same way, so their limits add up: 0.1 + 0.2 of the quarter turn
    // is made and the rest remains.
    EXPECT_NEAR(left, Pi / 2 - 0.3f, 0.01f);
    for (unsigned joint : {1u, 2u})
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::fabs(Angles(joint)[axis]), (joint == 1 ? 0.1f : 0.2f) + 1e-4f)
                << joint << " " << axis;
}

TEST_F(AimBlenderTest, AChainThatDoesNotFitTheSkeletonIsReportedOnceAndNotAimed)
{
    Anim::ConstraintsDesc limits = Limits(Pi, Pi);
    // The skeleton's joints end at 2. The constraints image is still accepted by itself, so the
    // mismatch only matters once the blender has both.
    limits.Chains[Anim::AnimAimBlender::RightArm] = {1, 5};
    InPlaceImage constraints(Anim::WriteConstraintsImage(limits, false));
    ASSERT_TRUE(constraints.AsConstraints().Initialize(false, constraints.Size()));
    Model model{&constraints.AsConstraints(), &m_Skeleton.Get()};
    Anim::AnimAimBlender blender(Anim::AnimAimBlender::RightArm, Supply, &model);
    blender.SetTarget(Math::Vec3(0, 5, 0));
    TestSupport::LogCapture log;
    // Two frames, because a report repeated on every evaluation would then be counted twice.
    for (int frame = 0; frame < 2; ++frame)
    {
        blender.UpdateActive(20.0f);
        m_Pose.Clear();
        blender.Evaluate(&m_Pose, &m_Pose, AllChannels(), 0);
        // The shoulder is a valid joint, yet it must stay untouched too: the chain is not aimed in
        // part.
        EXPECT_FALSE(m_Pose.GetQuatsBitField().IsSet(1));
    }
    EXPECT_EQ(log.Count("ERROR> Aim chain 2 does not fit the skeleton: no aiming\n"), 1);
}

TEST_F(AimBlenderTest, WithoutATargetOrASetupItOnlyBlends)
{
    // Supply would read through the null user data, so this case depends on no setup being
    // requested without a target.
    Anim::AnimAimBlender untargeted(Anim::AnimAimBlender::LeftArm, Supply, nullptr);
    m_Pose.Clear();
    untargeted.Evaluate(&m_Pose, &m_Pose, AllChannels(), 0);
    // The reverse case: a target is set, but there is no callback to supply the setup.
    Anim::AnimAimBlender unsupplied(Anim::AnimAimBlender::LeftArm, nullptr, nullptr);
    unsupplied.SetTarget(Math::Vec3(1, 1, 1));
    unsupplied.UpdateActive(20.0f);
    unsupplied.Evaluate(&m_Pose, &m_Pose, AllChannels(), 0);
    for (unsigned c = 0; c < 3; ++c)
        EXPECT_FALSE(m_Pose.GetQuatsBitField().IsSet(c));
}
