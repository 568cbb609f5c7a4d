/*
 * Checks the poses that the fixed and rotating camera modes give, starting from the defaults they
 * share. A fixed mode hands back its stored values whatever framing it is asked for. A rotating
 * mode adds to its position and look-at point an offset that depends on its time, which Update
 * advances and SetTime sets. Each test makes its modes through Make and has to destroy them with
 * Destruct.
 */
#include "Cam/CameraData.h"
#include "Cam/FixedCameraMode.h"
#include "Cam/RotCameraMode.h"
#include "support/CameraRig.h"

#include <gtest/gtest.h>

namespace
{

using Math::Vec3;

class CameraModeTest : public ::testing::Test
{
protected:
    template <class Mode> Mode* Make() { return static_cast<Mode*>(Mode::Inst()); }

    CameraTest::CameraRig m_Rig;
};

TEST_F(CameraModeTest, FreshModesOfEveryClassHaveTheBaseDefaults)
{
    Cam::ICameraMode* modes[] = {Make<Cam::FixedCameraMode>(), Make<Cam::RotCameraMode>()};
    for (Cam::ICameraMode* mode : modes)
    {
        SCOPED_TRACE(mode->GetClassDescriptor()->GetName());
        EXPECT_EQ(mode->GetPosition(), Vec3(0, 0, 100));
        EXPECT_EQ(mode->GetLookat(), Vec3(0, 0, 0));
        EXPECT_EQ(mode->GetUp(), Vec3(0, 1, 0));
        EXPECT_EQ(mode->GetFOV(), 1.4f);
        EXPECT_EQ(mode->GetZmax(), 512.0f);
        EXPECT_EQ(mode->GetZmin(), 0.1f);
        EXPECT_EQ(mode->GetName(), "");
        mode->Destruct(true);
    }
}

TEST_F(CameraModeTest, AFixedModeReturnsExactlyWhatItStores)
{
    Cam::FixedCameraMode* mode = Make<Cam::FixedCameraMode>();
    mode->SetPosition(Vec3(1.5f, -2, 3));
    mode->SetLookat(Vec3(4, 5, -6.25f));
    mode->SetUp(Vec3(0.5f, 0.5f, 0));
    mode->SetFOV(0.8f);
    mode->SetZmax(2000.0f);
    mode->SetZmin(0.25f);
    // Passed as both aspect and field of view; neither value, nor the 20 ms update, may change the
    // pose.
    for (float framing : {0.5f, 3.0f})
    {
        Cam::CameraData pose;
        mode->Update(20.0f);
        mode->GetCameraData(&pose, framing, framing);
        EXPECT_EQ(pose.Position, Vec3(1.5f, -2, 3));
        EXPECT_EQ(pose.Lookat, Vec3(4, 5, -6.25f));
        EXPECT_EQ(pose.Up, Vec3(0.5f, 0.5f, 0));
        EXPECT_EQ(pose.FOV, 0.8f);
        EXPECT_EQ(pose.Zmax, 2000.0f);
        EXPECT_EQ(pose.Zmin, 0.25f);
    }
    mode->Destruct(true);
}

TEST_F(CameraModeTest, ARotatingModeWithDefaultsStartsOneUnitOffOnXAndY)
{
    Cam::RotCameraMode* mode = Make<Cam::RotCameraMode>();
    Cam::CameraData pose;
    mode->GetCameraData(&pose, 1.0f, 1.0f);
    // At time 0 and with amplitudes of 1 the offset is cos(0) = 1 on x and y and sin(0) = 0 on z,
    // so z stays at 100.
    EXPECT_EQ(pose.Position, Vec3(1, 1, 100));
    EXPECT_EQ(pose.Lookat, Vec3(1, 1, 0));
    EXPECT_EQ(pose.Up, Vec3(0, 1, 0));
    EXPECT_EQ(pose.FOV, 1.4f);
    mode->Destruct(true);
}

TEST_F(CameraModeTest, ARotatingEyeCirclesItsPositionAsTimeAccumulates)
{
    Cam::RotCameraMode* mode = Make<Cam::RotCameraMode>();
    mode->SetPosition(Vec3(10, 0, 20));
    mode->SetPositionAmplitude(Vec3(100, 40, 100));
    // x and z turn at 0.0001 radians per ms, while y has phase 0 and so keeps its full offset of
    // 40. At a quarter turn, about 15708 ms, x is back at its centre 10 and z is at 20 + 100 =
    // 120.
    mode->SetPositionPhase(Vec3(0.0001f, 0, 0.0001f));
    mode->SetLookatAmplitude(Vec3(0, 0, 0));
    const float quarterTurnMs = 1.5707964f / 0.0001f;
    struct Expected
    {
        float TimeMs;
        Vec3 Position;
    };
    for (const Expected& e : {Expected{0.0f, {110, 40, 20}}, Expected{quarterTurnMs, {10, 40, 120}},
                              Expected{2.0f * quarterTurnMs, {-90, 40, 20}}})
    {
        SCOPED_TRACE(e.TimeMs);
        mode->SetTime(e.TimeMs);
        Cam::CameraData pose;
        mode->GetCameraData(&pose, 1.0f, 1.0f);
        EXPECT_NEAR(pose.Position.x, e.Position.x, 1e-2);
        EXPECT_EQ(pose.Position.y, e.Position.y);
        EXPECT_NEAR(pose.Position.z, e.Position.z, 1e-2);
        EXPECT_EQ(pose.Lookat, Vec3(0, 0, 0));
    }

    // Update accumulates milliseconds: a whole turn takes 2 pi / 0.0001 of them.
    mode->SetTime(0.0f);
    for (int i = 0; i < 4; ++i)
        mode->Update(15707.963f);
    // The angle after four updates is about 6.2831852, a whole turn, so the eye is back at the
    // pose of time 0.
    EXPECT_FLOAT_EQ(mode->GetTime(), 62831.852f);
    Cam::CameraData pose;
    mode->GetCameraData(&pose, 1.0f, 1.0f);
    EXPECT_NEAR(pose.Position.x, 110.0f, 1e-2);
    EXPECT_NEAR(pose.Position.z, 20.0f, 1e-2);
    mode->Destruct(true);
}

TEST_F(CameraModeTest, CopiesTakeEveryPropertyLevel)
{
    Cam::RotCameraMode* mode = Make<Cam::RotCameraMode>();
    mode->SetName("orbit");
    mode->SetFOV(0.6f);
    mode->SetTime(250.0f);
    mode->SetLookatPhase(Vec3(2, 0, 3));
    auto* copy = static_cast<Cam::RotCameraMode*>(CF::CloneObject(*mode));
    ASSERT_NE(copy, nullptr);
    Cam::RotCameraMode* assigned = Make<Cam::RotCameraMode>();
    assigned->CopyFrom(*mode);
    // Name and FOV belong to the base class, Time and LookatPhase to the rotating one, so a copy
    // that skipped a level would fail here, whether made by cloning or by CopyFrom.
    for (const Cam::RotCameraMode* c : {copy, assigned})
    {
        EXPECT_EQ(c->GetName(), "orbit");
        EXPECT_EQ(c->GetFOV(), 0.6f);
        EXPECT_EQ(c->GetTime(), 250.0f);
        EXPECT_EQ(c->GetLookatPhase(), Vec3(2, 0, 3));
    }
    copy->Destruct(true);
    assigned->Destruct(true);
    mode->Destruct(true);
}

} // namespace
