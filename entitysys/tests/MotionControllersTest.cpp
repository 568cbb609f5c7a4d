/*
 * Attaches controllers to one entity with a known placement, advances the scene in 20 ms steps and
 * compares the result with values computed by hand. The moving controllers take the transform the
 * entity has at attach time as their base, so the placement has to be set first. Release of an
 * entity is deferred, which is why existence is checked after a Flush.
 */
#include "Entities/LifeController.h"
#include "Entities/OscillationController.h"
#include "Entities/RotationController.h"
#include "Entities/TreeController.h"
#include "support/AnimTestKit.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using EntityTest::ProbeEntity;

// The base both turns by 0.5 radians and shifts, so that offset * base and base * offset differ
// and a swapped product fails the comparisons.
Math::Mat4 Placement()
{
    Math::Mat4 base = Math::Mat4::MakeRotation(Math::Vec3(0.0f, 0.5f, 0.0f));
    base.SetPosition(Math::Vec3(3.0f, 4.0f, 5.0f));
    return base;
}

class MotionControllersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Entities::LifeController::RegClass();
        Entities::OscillationController::RegClass();
        Entities::RotationController::RegClass();
        Entities::TreeController::RegClass();
        m_Entity = m_Rig.Add(1, "A");
        m_Rig.Manager().Flush();
        m_Entity->SetTransform(Placement());
    }

    template <class T> T* Attach()
    {
        auto* controller = static_cast<T*>(T::Inst());
        m_Entity->AddController(controller, true);
        return controller;
    }

    void Steps(int count, float ms = 20.0f)
    {
        for (int i = 0; i < count; ++i)
            m_Rig.Step(ms);
    }

    EntityTest::SceneRig m_Rig;
    ProbeEntity* m_Entity = nullptr;
};

TEST_F(MotionControllersTest, ALifeOfOneSecondReleasesTheEntityAndItsChildrenAtThe51stStep)
{
    m_Rig.Add(2, "child", 1);
    m_Rig.Manager().Flush();
    // 50 steps of 20 ms add up to the nominal second, and the entity must still be there; the
    // Flush before that check would carry out a release already asked for.
    Attach<Entities::LifeController>()->SetLifeTime(1.0f);
    Steps(50);
    m_Rig.Manager().Flush();
    ASSERT_TRUE(m_Rig.Manager().Exists(1));
    Steps(1);
    m_Rig.Manager().Flush();
    EXPECT_FALSE(m_Rig.Manager().Exists(1));
    EXPECT_FALSE(m_Rig.Manager().Exists(2));
}

TEST_F(MotionControllersTest, ALifeCountsFromTheLastAttachAndALifeOfZeroEndsAtTheFirstStep)
{
    auto* life = static_cast<Entities::LifeController*>(Entities::LifeController::Inst());
    life->SetLifeTime(0.1f);
    // Attached and driven by hand, without AddController, so Destruct has to end it here. Four
    // steps make 0.08 s, short of the 0.1 s that would release the entity.
    life->Attach(m_Entity, true);
    for (int i = 0; i < 4; ++i)
        life->Control(20.0f);
    EXPECT_NEAR(life->GetAge(), 0.08f, 1e-6f);
    life->Attach(m_Entity, true);
    EXPECT_EQ(life->GetAge(), 0.0f);
    // Without an entity nothing counts.
    life->Detach(m_Entity);
    life->Control(20.0f);
    EXPECT_EQ(life->GetAge(), 0.0f);
    life->Destruct(true);

    Attach<Entities::LifeController>(); // LifeTime 0: the first step releases
    Steps(1);
    m_Rig.Manager().Flush();
    EXPECT_FALSE(m_Rig.Manager().Exists(1));
}

TEST_F(MotionControllersTest, RotationTurnsBy7Point2DegreesPerStepAroundThePlacement)
{
    auto* rotation = Attach<Entities::RotationController>();
    rotation->SetSpeedY(6.0f);
    Steps(1);
    // The speed is in degrees per 16.67 ms: 6 * 1.2 = 7.2 degrees, or 0.1257 radians.
    const float step = 6.0f * (20.0f / 16.666666f) * 3.1415927f / 180.0f;
    EXPECT_NEAR(step, 0.1257f, 1e-4f);
    EXPECT_NEAR(rotation->GetAngles().y, step, 1e-6f);
    Steps(2);
    EXPECT_NEAR(rotation->GetAngles().y, 3.0f * step, 1e-5f);
    EXPECT_EQ(rotation->GetAngles().x, 0.0f);
    // After three steps the angle is 0.377 radians, and the matrix entry checked last is about
    // -0.368.
    Math::Mat4 expected;
    expected.SetRotationMat(Math::Mat4::MakeRotation(rotation->GetAngles()).GetRotationMat());
    EXPECT_TRUE(AnimTest::Near(m_Entity->GetTransform(), expected * Placement()));
    // Shoemake's static X-Y-Z order: row 3 begins with -sin y.
    EXPECT_NEAR(expected.m[2][0], -std::sin(3.0f * step), 1e-5f);
}

TEST_F(MotionControllersTest, OscillationOffsetsByTheAmplitudeTimesTheCosineOfThePhase)
{
    auto* oscillation = Attach<Entities::OscillationController>();
    oscillation->SetSpeed(Math::Vec3(3.0f, 0.0f, 0.0f));
    oscillation->SetAmplitude(Math::Vec3(2.0f, 0.0f, 0.0f));
    for (int step = 1; step <= 5; ++step)
    {
        m_Rig.Step(20.0f);
        // This is 3.6 degrees a step: after the fifth the phase is 18 degrees and the offset 2 *
        // 0.951 = 1.902. The phase advances before the offset is taken.
        const float phase = static_cast<float>(step) * 3.0f * 1.2f * 3.1415927f / 180.0f;
        EXPECT_NEAR(oscillation->GetPhase().x, phase, 1e-5f);
        Math::Mat4 offset;
        offset.SetPosition(Math::Vec3(2.0f * std::cos(phase), 0.0f, 0.0f));
        EXPECT_TRUE(AnimTest::Near(m_Entity->GetTransform(), offset * Placement()));
    }

    // A new attach keeps the phase and takes the new placement.
    const float phase = oscillation->GetPhase().x;
    Math::Mat4 moved;
    moved.SetPosition(Math::Vec3(-1.0f, 0.0f, 0.0f));
    m_Entity->SetTransform(moved);
    oscillation->Attach(m_Entity, true);
    EXPECT_EQ(oscillation->GetPhase().x, phase);
    // With speed 0 the next step holds the phase, so x must be -1 + 1.902 = 0.902.
    oscillation->SetSpeed(Math::Vec3(0.0f, 0.0f, 0.0f));
    Steps(1);
    EXPECT_NEAR(m_Entity->GetTransform().GetPosition().x, -1.0f + 2.0f * std::cos(phase), 1e-5f);
}

TEST_F(MotionControllersTest, ZeroSpeedsAndAWindlessTreeKeepTheBaseExactly)
{
    Attach<Entities::RotationController>();
    // A cosine is 1 at phase 0, so the base is only kept because the default amplitude is zero as
    // well.
    Attach<Entities::OscillationController>();
    Attach<Entities::TreeController>();
    Steps(3);
    // Each step sets identity x base; the three in a row must not drift.
    const Math::Mat4 base = Placement();
    EXPECT_EQ(std::memcmp(&m_Entity->GetTransform(), &base, sizeof(Math::Mat4)), 0);
}

TEST_F(MotionControllersTest, ATreeOfStrengthZeroReturnsToItsBase)
{
    auto* tree = Attach<Entities::TreeController>();
    tree->SetStrength(1000.0f);
    Steps(5);
    EXPECT_GT(tree->GetShear().x + tree->GetShear().y + tree->GetShear().z, 0.0f);
    EXPECT_LE(tree->GetWind().x, 1000.0f);
    tree->SetStrength(0.0f);
    // Losing 1 percent a step, a wind of 1000 is below 0.0001 after about 1604 steps; the rest is
    // time for the shear to settle.
    Steps(20000);
    EXPECT_EQ(tree->GetWind(), Math::Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(AnimTest::Near(m_Entity->GetTransform(), Placement(), 1e-5f));
}

TEST_F(MotionControllersTest, GustsStayWithinTheStrengthAndDecayByOnePercentAStep)
{
    auto* tree = Attach<Entities::TreeController>();
    tree->SetStrength(1.0f);
    for (int i = 0; i < 500; ++i)
    {
        const Math::Vec3 before = tree->GetWind();
        m_Rig.Step(20.0f);
        const Math::Vec3 wind = tree->GetWind();
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(wind[axis], 0.0f);
            EXPECT_LE(wind[axis], 1.0f);
            // Above 0.0001 an axis only decays, by the very same float product, hence the exact
            // comparison. At or below it a new gust may start, bounded by the strength.
            if (before[axis] > 0.0001f)
            {
                EXPECT_EQ(wind[axis], before[axis] * 0.99f);
            }
        }
    }
}

} // namespace
