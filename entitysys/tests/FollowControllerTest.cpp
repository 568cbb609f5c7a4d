#include "CF/LoadingSession.h"
#include "Entities/Camera.h"
#include "Entities/FollowController.h"
#include "support/AnimTestKit.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Entities::FollowController;
using Math::Vec3;

Math::Mat4 At(const Vec3& position, float yaw = 0.0f)
{
    Math::Mat4 matrix = Math::Mat4::MakeRotation(Vec3(0.0f, yaw, 0.0f));
    matrix.SetPosition(position);
    return matrix;
}

bool Finite(const Math::Mat4& m)
{
    for (const auto& row : m.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

// The followed entity 1 at the origin facing +z; the follower 5 to its side and 2 above it.
class FollowControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FollowController::RegClass();
        m_Followed = m_Rig.Add(1, "followed");
        m_Rig.Manager().Flush();
        m_Follower = Add(m_Rig.Add(2, "follower"));
    }

    FollowController* Follow(Entities::SceneEntity* follower, System::EntityId followed = 1)
    {
        follower->SetTransform(At(Vec3(5.0f, 2.0f, 0.0f)));
        auto* controller = static_cast<FollowController*>(FollowController::Inst());
        controller->SetToFollow(followed);
        follower->AddController(controller, true);
        return controller;
    }

    Entities::SceneEntity* Add(Entities::SceneEntity* entity)
    {
        m_Rig.Manager().Flush();
        m_Controller = Follow(entity);
        return entity;
    }

    Vec3 FollowerPosition() const { return m_Follower->GetTransform().GetPosition(); }

    EntityTest::SceneRig m_Rig;
    Entities::SceneEntity* m_Followed = nullptr;
    Entities::SceneEntity* m_Follower = nullptr;
    FollowController* m_Controller = nullptr;
};

TEST_F(FollowControllerTest, TheFirstStepMovesNothingThenTheFollowerStandsBehindAtItsDistanceAndHeight)
{
    m_Rig.Step(20.0f);
    EXPECT_EQ(FollowerPosition(), Vec3(5.0f, 2.0f, 0.0f));
    m_Rig.Step(20.0f);
    EXPECT_TRUE(AnimTest::Near(FollowerPosition(), Vec3(0.0f, 2.0f, -5.0f)));
    // Its own rotation stays.
    EXPECT_TRUE(
        AnimTest::Near(m_Follower->GetTransform().GetRotationMat().GetVector(0), Vec3(1.0f, 0.0f, 0.0f)));
}

TEST_F(FollowControllerTest, AStillTargetIsClosedInAt0Point04AndAMovingOneAtItsSpeedTimes0Point0188)
{
    m_Rig.Step(20.0f);
    m_Rig.Step(20.0f);
    // Turned to face +x, still: the place behind moves to (-5, 2, 0), reached 0.04 a step.
    m_Followed->SetTransform(At(Vec3(0.0f, 0.0f, 0.0f), 3.1415927f / 2.0f));
    const Vec3 before = FollowerPosition();
    m_Rig.Step(20.0f);
    EXPECT_NEAR(Vec3::Dist(FollowerPosition(), before), 0.04f, 1e-5f);

    // 10 units per second along z: 0.2 a step, of which the follower makes 0.18866666.
    m_Followed->SetTransform(At(Vec3(0.0f, 0.0f, 0.0f)));
    for (int i = 0; i < 300; ++i)
        m_Rig.Step(20.0f);
    for (int i = 1; i <= 3; ++i)
    {
        const Vec3 from = FollowerPosition();
        m_Followed->SetTransform(At(Vec3(0.0f, 0.0f, 0.2f * static_cast<float>(i))));
        m_Rig.Step(20.0f);
        EXPECT_NEAR(Vec3::Dist(FollowerPosition(), from), 0.18866666f, 1e-5f);
    }
}

TEST_F(FollowControllerTest, RigidFollowingTurnsWithTheTarget)
{
    m_Controller->SetFollowInRotation(0);
    m_Rig.Step(20.0f);
    m_Rig.Step(20.0f);
    EXPECT_TRUE(AnimTest::Near(m_Follower->GetTransform(), At(Vec3(5.0f, 2.0f, 0.0f))));
    const Math::Mat4 turned = At(Vec3(1.0f, 0.0f, 0.0f), 0.7f);
    m_Followed->SetTransform(turned);
    m_Rig.Step(20.0f);
    // The target's world transform times the offset.
    EXPECT_TRUE(AnimTest::Near(m_Follower->GetTransform(), turned * At(Vec3(5.0f, 2.0f, 0.0f))));
}

TEST_F(FollowControllerTest, ANewTargetKeepsTheOldOffsetAndAMissingOneStopsTheFollower)
{
    m_Rig.Step(20.0f);
    m_Rig.Step(20.0f);
    Entities::SceneEntity* other = m_Rig.Add(3, "other");
    m_Rig.Manager().Flush();
    other->SetTransform(At(Vec3(0.0f, 0.0f, 40.0f)));
    m_Controller->SetToFollow(3);
    for (int i = 0; i < 2000; ++i)
        m_Rig.Step(20.0f);
    EXPECT_TRUE(AnimTest::Near(FollowerPosition(), Vec3(0.0f, 2.0f, 35.0f)));

    m_Controller->SetToFollow(9);
    m_Rig.Step(20.0f);
    EXPECT_TRUE(AnimTest::Near(FollowerPosition(), Vec3(0.0f, 2.0f, 35.0f)));
}

TEST_F(FollowControllerTest, ATargetFacingStraightUpLeavesTheFollowerWhereItIs)
{
    m_Rig.Step(20.0f);
    m_Rig.Step(20.0f);
    Math::Mat4 up = Math::Mat4::MakeRotation(Vec3(3.1415927f / 2.0f, 0.0f, 0.0f));
    up.SetVector(2, Vec3(0.0f, 1.0f, 0.0f));
    m_Followed->SetTransform(up);
    const Vec3 before = FollowerPosition();
    m_Rig.Step(20.0f);
    EXPECT_EQ(FollowerPosition(), before);
    EXPECT_TRUE(Finite(m_Follower->GetTransform()));
}

TEST_F(FollowControllerTest, ACameraLooksTenAheadOfTheTargetEveryStep)
{
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(4);
    m_Rig.Manager().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    m_Rig.Manager().Flush();
    // A camera's update runs no controllers: its controller is driven directly.
    FollowController* controller = Follow(camera);
    controller->Control(20.0f);
    controller->Control(20.0f);
    EXPECT_TRUE(AnimTest::Near(camera->GetLookat(), Vec3(0.0f, 0.0f, 10.0f)));
    // Far off and facing +x, without a rate limit.
    Math::Mat4 facingX = At(Vec3(100.0f, 0.0f, 0.0f));
    facingX.SetVector(0, Vec3(0.0f, 0.0f, -1.0f));
    facingX.SetVector(2, Vec3(1.0f, 0.0f, 0.0f));
    m_Followed->SetTransform(facingX);
    controller->Control(20.0f);
    EXPECT_TRUE(AnimTest::Near(camera->GetLookat(), Vec3(110.0f, 0.0f, 0.0f), 1e-3f));
}

} // namespace
