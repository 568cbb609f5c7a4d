// Scripted cameras: the pose of the look-at camera, which camera is current and when each fires, the view
// handed to the page's camera manager and back, and the special-camera flag.
#include "Cam/CameraManager.h"
#include "Cam/FixedCameraMode.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8RenderManager.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/ScriptedCameras.h"
#include "Vorn/ScrollCameraMode.h"
#include "support/LevelPlay.h"
#include "support/ScriptKit.h"
#include "support/TestPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ScriptedCameraTests
{

using ScriptTest::OriginatorEvent;
using ScriptTest::RecordingAction;
using ScriptTest::ScriptScene;
using Vorn::SACamera;
using Vorn::SACLookat;

// Checks scripted cameras first by direct calls and then inside a playing level. The pose tests
// ask a look-at camera for its pose without playing anything, while the handover tests build a
// small level with BuildShots, run it through LevelPlay and watch the page's camera manager.
// Triggering a camera makes it current at once, but the view moves, and a replaced camera fires,
// only on a later update, so several checks sit on both sides of a step. The current camera, the
// shared mode and the view are static in SACamera, and the display size is global too, so they
// outlive any single camera object.
constexpr System::EntityId Camera = 0x5C430001;
constexpr System::EntityId SecondCamera = 0x5C430002;
constexpr System::EntityId Disable = 0x5C430003;
constexpr System::EntityId Special = 0x5C430004;
constexpr System::EntityId Recorder = 0x5C430005;
constexpr System::EntityId Event = 0x5C430006;
constexpr System::EntityId Crate = 0x5C430010;
constexpr System::EntityId SecondCrate = 0x5C430011;

// The id must belong to a live entity of type T: the query result is cast without a type check and
// dereferenced without a null check.
template <class T> T& Find(System::EntityId id)
{
    return *static_cast<T*>(Entities::EntitiesManager::Inst().QueryEntity(id));
}

float Aspect()
{
    return New3D::DX8RenderManager::Inst()->GetAspectRatio();
}

class ScriptedCameraTest : public testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a scene that
    // failed to set up.
    void SetUp() override { ASSERT_TRUE(m_Scene.Ok()); }

    struct Pose
    {
        Math::Vec3 Position;
        Math::Vec3 Lookat;
        Math::Vec3 Up;
        float Fov = 0.0f;
    };
    static Pose PoseOf(SACamera& camera)
    {
        Pose pose;
        camera.ComputeCameraData(pose.Position, pose.Lookat, pose.Up, pose.Fov);
        return pose;
    }

    ScriptScene m_Scene;
};

TEST_F(ScriptedCameraTest, TheDistanceGivesTheFieldOfViewAtTheTargetsAspect)
{
    ASSERT_TRUE(New3D::DX8RenderManager::Inst()->ResizeDisplay(640, 480, true));
    ASSERT_FLOAT_EQ(Aspect(), 4.0f / 3.0f);
    const struct Case
    {
        float Distance;
        float Fov;
        // The distance after the call, which scales it so that the narrower view frames the same
        // extent. From 1.4 to 0.3 radians the factor is tan(0.7) / tan(0.15), about 5.573, so 100
        // becomes 557.3 and 500 becomes 2786.5. The two short distances keep 1.4 and stay as they
        // are.
        float Adjusted;
    } cases[] = {{10.0f, 1.4f, 10.0f}, {25.0f, 1.4f, 25.0f}, {100.0f, 0.3f, 557.3f}, {500.0f, 0.3f, 2786.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Distance);
        // A copy, because GetFovForDistance writes the adjusted distance back through its
        // argument.
        float distance = c.Distance;
        EXPECT_NEAR(SACLookat::GetFovForDistance(distance), c.Fov, 1e-4f) << "the conversions cancel at 4:3";
        EXPECT_NEAR(distance, c.Adjusted, 0.1f);
    }

    ASSERT_TRUE(New3D::DX8RenderManager::Inst()->ResizeDisplay(1280, 540, true));
    float distance = 10.0f;
    const float wide = SACLookat::GetFovForDistance(distance);
    // The expected value repeats the two conversions, first by 0.75 and then by the target's
    // aspect. At 640 by 480 the factors multiply to 0.75 * 4/3 = 1, which is why the cases above
    // get exactly 1.4; here the second factor is about 2.37.
    EXPECT_NEAR(wide, Entities::Camera::FovToFov(Entities::Camera::FovToFov(1.4f, 0.75f), 1280.0f / 540.0f),
                1e-5f);
    EXPECT_GT(wide, 1.4f) << "a wider target widens the view";
    // The render manager is a singleton, so the wide size would otherwise carry over into later
    // tests.
    ASSERT_TRUE(New3D::DX8RenderManager::Inst()->ResizeDisplay(640, 480, true));
}

TEST_F(ScriptedCameraTest, TheLookatCameraFramesItsPiecesFromItsHeadingAndPitch)
{
    ASSERT_TRUE(New3D::DX8RenderManager::Inst()->ResizeDisplay(640, 480, true));
    auto& camera = m_Scene.Add<SACLookat>(Camera, {-5.0f, 7.0f});
    Pose alone = PoseOf(camera);
    EXPECT_EQ(alone.Lookat, Math::Vec3(-5.0f, 7.0f, 0.0f)) << "no pieces yet: its own position";
    EXPECT_NEAR((alone.Position - Math::Vec3(-5.0f, 7.0f, 10.0f)).Length(), 0.0f, 1e-4f) << "on the +z side";
    EXPECT_EQ(alone.Up, Math::Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(alone.Fov, 1.4f, 1e-4f);

    auto& crate = m_Scene.AddCrate(Crate, {10.0f, 0.0f});
    auto& other = m_Scene.AddCrate(SecondCrate, {20.0f, 4.0f});
    camera.Link(&crate);
    camera.Link(&other);
    camera.SetHeading(90.0f);
    const Pose both = PoseOf(camera);
    // The crates are the same size, so the centre of their joint box is the midpoint of their
    // positions: (10 + 20) / 2 = 15 and (0 + 4) / 2 = 2.
    EXPECT_NEAR(both.Lookat.x, 15.0f, 1e-4f) << "the centre of both boxes";
    EXPECT_NEAR(both.Lookat.y, 2.0f, 1e-4f);
    EXPECT_EQ(both.Lookat.z, 0.0f);
    EXPECT_NEAR((both.Position - both.Lookat - Math::Vec3(10.0f, 0.0f, 0.0f)).Length(), 0.0f, 1e-4f)
        << "heading 90: on the +x side";

    camera.SetHeading(0.0f);
    camera.SetPitch(89.0f);
    const Pose above = PoseOf(camera);
    // With heading 0 the distance of 10 splits into a height of 10 * sin(89°), about 9.998, and a
    // z offset of 10 * cos(89°), about 0.175, hence the bound of 0.2 below.
    EXPECT_NEAR(above.Position.y - above.Lookat.y, 10.0f * std::sin(89.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_LT(above.Position.z, 0.2f) << "almost straight above";

    // The centre found by the previous pose call is what remains once no linked piece is left; the
    // camera does not fall back to its own position as it did before it had links.
    m_Scene.Release(Crate);
    m_Scene.Release(SecondCrate);
    EXPECT_NEAR(PoseOf(camera).Lookat.x, 15.0f, 1e-4f) << "the last centre is kept";
}

TEST_F(ScriptedCameraTest, TheLastCameraExecutedIsCurrentAndTheReplacedOneFiresAtItsNextUpdate)
{
    auto& first = m_Scene.Add<SACLookat>(Camera);
    auto& second = m_Scene.Add<SACLookat>(SecondCamera, {30.0f, 0.0f});
    auto& recorder = m_Scene.Add<RecordingAction>(Recorder);
    first.Link(&recorder);
    second.Link(&recorder);
    m_Scene.Start(first);
    m_Scene.Start(second);
    m_Scene.Start(recorder);
    EXPECT_EQ(SACamera::GetCurrent(), nullptr) << "play starts with none";

    // Both triggers come before any update. The second takes over immediately and stops the first,
    // yet the first still owes its targets a firing, which its own Update delivers. The single
    // recorded run shows that the second, still current, has not fired.
    first.Trigger(nullptr);
    second.Trigger(nullptr);
    EXPECT_EQ(SACamera::GetCurrent(), &second) << "the second of one step";
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    first.Update(20.0f);
    second.Update(20.0f);
    ASSERT_EQ(recorder.Runs.size(), 1u);
    EXPECT_EQ(recorder.Runs[0].Source, &first);
    // The linked recorder does not shift the view: the look-at point is still the second camera's
    // own position.
    EXPECT_EQ(SACamera::GetSharedMode().GetLookat(), Math::Vec3(30.0f, 0.0f, 0.0f))
        << "the current one writes the shared mode";
    EXPECT_FALSE(SACamera::GetSharedMode().GetAddOffset());

    m_Scene.Release(SecondCamera);
    EXPECT_EQ(SACamera::GetCurrent(), nullptr) << "a destroyed current camera is forgotten";
}

// A camera fired by an event, a disabling action and a special-camera action on the crate.
void BuildShots(GameTest::LevelBuilder& builder)
{
    auto* camera = static_cast<SACLookat*>(SACLookat::Inst());
    // One second of blending makes the handover visible as a pending mode. The second camera keeps
    // its default blend time, which the handover test sees as a cut.
    camera->SetBlendTime(1.0f);
    builder.AddPiece(camera, Camera, {0.0f, 30.0f});
    builder.AddPiece(static_cast<Vorn::Piece*>(SACLookat::Inst()), SecondCamera, {40.0f, 30.0f});
    builder.AddPiece(static_cast<Vorn::Piece*>(Vorn::SADisableCamera::Inst()), Disable, {5.0f, 30.0f});
    builder.AddCrate(Crate, {20.0f, 10.0f}, {2.0f, 2.0f});
    builder.Flush();
    // Linked after the flush because Find needs the crate to be registered already. With this link
    // the camera looks at x = 20, the crate, and not at its own x = 0.
    camera->Link(&Find<Vorn::Piece>(Crate));
}

TEST_F(ScriptedCameraTest, TheViewIsHandedOverAtTheFirstUpdateAndBackOnDisabling)
{
    GameTest::LevelPlay play(m_Scene.Rig(), &BuildShots);
    play.Play();
    Cam::CameraManager& cameras = m_Scene.Rig().Page().GetCameras();
    Cam::ICameraMode* game = m_Scene.Rig().Page().GetGameCameraMode();
    ASSERT_EQ(cameras.GetCurrentMode(), game);

    Find<SACLookat>(Camera).Trigger(nullptr);
    EXPECT_EQ(cameras.GetPendingMode(), nullptr) << "nothing before its update";
    play.Step();
    EXPECT_EQ(cameras.GetPendingMode(), &SACamera::GetView()) << "blended to over a second";
    EXPECT_NEAR(SACamera::GetView().GetLookat().x, 20.0f, 1e-3f);
    // Enough further steps to use up the one second blend, after which the pending mode has become
    // the current one.
    play.Steps(60);
    EXPECT_EQ(cameras.GetCurrentMode(), &SACamera::GetView());

    Find<Vorn::SADisableCamera>(Disable).Trigger(nullptr);
    // Unlike a camera, the disabling action reaches the manager inside Trigger itself, so the game
    // mode is already pending without a step.
    EXPECT_EQ(cameras.GetPendingMode(), game) << "back over the current camera's blend time";
    play.Steps(60);
    ASSERT_EQ(cameras.GetCurrentMode(), game);

    Find<SACLookat>(Camera).Trigger(nullptr);
    play.Steps(60);
    Find<SACLookat>(SecondCamera).Trigger(nullptr);
    play.Step();
    // All scripted cameras show through the same view object. Since that is already the current
    // mode, a change of camera only rewrites its contents, and the look-at point jumps from x = 20
    // to x = 40 with no pending mode.
    EXPECT_EQ(cameras.GetCurrentMode(), &SACamera::GetView()) << "one view: moved, not blended";
    EXPECT_EQ(cameras.GetPendingMode(), nullptr);
    EXPECT_NEAR(SACamera::GetView().GetLookat().x, 40.0f, 1e-3f);

    Find<Vorn::SADisableCamera>(Disable).Trigger(nullptr);
    EXPECT_EQ(SACamera::GetCurrent(), nullptr);
    // The way back uses the blend time of the camera being disabled, here the second one, so there
    // is no pending phase as there was after the first.
    EXPECT_EQ(cameras.GetCurrentMode(), game) << "the game camera comes back, at once after a cut";
    EXPECT_EQ(cameras.GetPendingMode(), nullptr);
    play.Stop();
}

TEST_F(ScriptedCameraTest, DisablingLeavesACloseUpAlone)
{
    GameTest::LevelPlay play(m_Scene.Rig(), &BuildShots);
    play.Play();
    Cam::CameraManager& cameras = m_Scene.Rig().Page().GetCameras();
    Find<SACLookat>(Camera).Trigger(nullptr);
    play.Step();
    Cam::FixedCameraMode::RegClass();
    std::unique_ptr<Cam::FixedCameraMode> closeUp(
        static_cast<Cam::FixedCameraMode*>(Cam::FixedCameraMode::Inst()));
    // The zero blend time puts the close-up in place at once, over the scripted view that was
    // still being blended in. Disabling must then see that the mode shown is not the scripted view
    // and leave it.
    cameras.SetMode(closeUp.get(), 0.0f, false, 1.0f, Cam::CameraManager::DoneDelegate());
    Find<Vorn::SADisableCamera>(Disable).Trigger(nullptr);
    EXPECT_EQ(cameras.GetCurrentMode(), closeUp.get());
    EXPECT_EQ(cameras.GetPendingMode(), nullptr);
    // The manager was given a plain pointer while closeUp keeps ownership, so the game mode has to
    // be back before the close-up is destroyed at the end of the test.
    cameras.SetMode(m_Scene.Rig().Page().GetGameCameraMode(), 0.0f, false, 1.0f,
                    Cam::CameraManager::DoneDelegate());
    play.Stop();
}

TEST_F(ScriptedCameraTest, TheSpecialCameraFlagGoesToThePiecesAndTheOriginators)
{
    auto& special = m_Scene.Add<Vorn::SAEnableSpecialCamera>(Special);
    auto& event = m_Scene.Add<OriginatorEvent>(Event);
    auto& crate = m_Scene.AddCrate(Crate);
    auto& crossing = m_Scene.AddCrate(SecondCrate, {5.0f, 0.0f});
    special.Link(&crate);
    special.SetRunOnOriginators(true);
    event.Link(&special);
    // This crate is not linked to the action, so only the run on originators can reach it; the
    // other crate is reached only through its link.
    event.Originators.push_back(SecondCrate);
    m_Scene.Start(special);
    event.Fire();
    EXPECT_TRUE(crate.GetCanTriggerSpecialCamera());
    EXPECT_TRUE(crossing.GetCanTriggerSpecialCamera()) << "the firing's originator too";

    // The action writes its setting to the pieces instead of only switching them on, so firing
    // again with false clears the flag on both routes.
    special.SetEnableSpecialCamera(false);
    event.Fire();
    EXPECT_FALSE(crate.GetCanTriggerSpecialCamera());
    EXPECT_FALSE(crossing.GetCanTriggerSpecialCamera());
}

} // namespace ScriptedCameraTests
