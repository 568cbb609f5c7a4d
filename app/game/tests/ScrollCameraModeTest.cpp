// The scroll and game camera modes on a 1024 x 768 display: the distance-to-FOV map, ground points under
// the screen, the view from the zoom, the pose, and the per-frame logic on recorded input.
#include "CF/ClassFactory.h"
#include "Cam/CameraData.h"
#include "Input/InputManager.h"
#include "Math/Mat4.h"
#include "Math/Vec4.h"
#include "UI/WidgetManager.h"
#include "Vorn/GameCameraMode.h"
#include "support/UIRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

// The tangent of half the wide field of view of 1.4, about 0.842. Seen straight down from a
// distance d, that view covers d times this on either side of the centre.
const float Tan07 = std::tan(0.7f);

// A mode whose base pose looks straight down from `height` over the origin: the bounds are then the
// ground under that probe view, 2 height tan 0.7 high and 4/3 of that wide.
class ScrollCameraModeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test's body from running, as gtest skips it once
        // SetUp has failed that way.
        ASSERT_TRUE(m_Rig.IsReady());
        Cam::ICameraMode::RegClass();
        Vorn::ScrollCameraMode::RegClass();
        Vorn::GameCameraMode::RegClass();
        // The pointer that follows the mouse starts away from any press.
        m_Rig.Step({Input::InputEvent::Move(512, 384)});
    }

    std::unique_ptr<Vorn::GameCameraMode> MakeMode(float height, bool addOffset = false)
    {
        std::unique_ptr<Vorn::GameCameraMode> mode(
            static_cast<Vorn::GameCameraMode*>(Vorn::GameCameraMode::Inst()));
        // Must be set before UpdateBounds, which works from the base pose. A height of 200 gives
        // bounds about 337 high and 449 wide.
        mode->SetPosition(Math::Vec3(0.0f, 0.0f, height));
        mode->SetAddOffset(addOffset);
        mode->UpdateBounds(1.0f);
        return mode;
    }

    static Cam::CameraData Pose(Vorn::ScrollCameraMode& mode)
    {
        Cam::CameraData pose;
        mode.GetCameraData(&pose, 0.0f, 0.0f);
        return pose;
    }

    // Pointer 1 (which does not follow the mouse) at a pixel, active, its button held or not.
    UI::Pointer& Finger(int index, float x, float y, bool down)
    {
        UI::Pointer& pointer = *m_Rig.UI().GetPointer(index);
        pointer.SetActive(true);
        pointer.SetPixelPosition(Math::Vec2(x, y));
        pointer.SetButtonDown(0, down);
        return pointer;
    }

    // The ground point under a pixel at the mode's pose.
    static Math::Vec2 GroundUnder(Vorn::ScrollCameraMode& mode, float x, float y)
    {
        // Turns pixels into screen coordinates from -1 to 1 and flips y, since pixel rows count
        // downward. Pixel (512, 384) becomes (0, 0), and (0, 0) becomes (-1, 1).
        return Vorn::ScreenToGround(Math::Vec2(2.0f * x / 1024.0f - 1.0f, 1.0f - 2.0f * y / 768.0f),
                                    Pose(mode), true);
    }

    UITest::UIRig m_Rig;
};

TEST(ComputeFovForDistanceTest, FarViewsNarrowAndTheDistanceKeepsTheFramedSize)
{
    struct Case
    {
        float Distance;
        float Fov;
    };
    // The field of view is 1.4 up to a distance of 25 and 0.3 from 100 on, and runs in a straight
    // line between. 62.5 is half way from 25 to 100, and 0.85 is half way from 1.4 to 0.3.
    const Case cases[] = {{10.0f, 1.4f}, {25.0f, 1.4f}, {62.5f, 0.85f}, {100.0f, 0.3f}, {400.0f, 0.3f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Distance);
        // A copy, because the function rewrites its argument. At 100 the view narrows to 0.3 and
        // the distance grows to 100 * 0.842 / tan 0.15, about 557.
        float distance = c.Distance;
        EXPECT_FLOAT_EQ(Vorn::ComputeFovForDistance(distance), c.Fov);
        EXPECT_FLOAT_EQ(distance, c.Distance * Tan07 / std::tan(c.Fov / 2.0f));
        // The view's half height at the new distance is that of the wide view at the old one.
        EXPECT_NEAR(distance * std::tan(c.Fov / 2.0f), c.Distance * Tan07, 1e-3f);
    }
}

TEST_F(ScrollCameraModeTest, ScreenToGroundFindsThePointThatProjectsThere)
{
    Cam::CameraData pose;
    pose.Position = Math::Vec3(30.0f, -40.0f, 80.0f);
    pose.Lookat = Math::Vec3(20.0f, 10.0f, 0.0f);
    pose.Up = Math::Vec3(0.0f, 1.0f, 0.0f);
    pose.FOV = 0.9f;
    // MakeLookat places the camera in the world, so its inverse takes world points into the
    // camera's space.
    const Math::Mat4 view = Math::Mat4::MakeLookat(pose.Lookat, pose.Position, pose.Up).Inversed();
    const Math::Mat4 projection = Math::Mat4::MakeProj(pose.FOV, 4.0f / 3.0f, 0.1f, 100.0f);
    for (const Math::Vec2& ground :
         {Math::Vec2(20.0f, 10.0f), Math::Vec2(-5.0f, 30.0f), Math::Vec2(44.0f, 2.0f)})
    {
        SCOPED_TRACE(testing::Message() << ground.x << "," << ground.y);
        // Vectors are rows and stand on the left, so the view is applied before the projection.
        // The division by w below gives the screen position, from which the function must find the
        // ground point again.
        const Math::Vec4 clip = Math::Vec4(ground.x, ground.y, 0.0f, 1.0f) * view * projection;
        const Math::Vec2 screen(clip.x / clip.w, clip.y / clip.w);
        const Math::Vec2 found = Vorn::ScreenToGround(screen, pose, false);
        EXPECT_NEAR(found.x, ground.x, 1e-2f);
        EXPECT_NEAR(found.y, ground.y, 1e-2f);
    }

    // Looking level with the ground, the centre ray never meets it.
    pose.Position = Math::Vec3(0.0f, -100.0f, 10.0f);
    pose.Lookat = Math::Vec3(0.0f, 0.0f, 10.0f);
    // A ray that misses the ground gives the origin, the same value as a true hit there.
    EXPECT_EQ(Vorn::ScreenToGround(Math::Vec2(0.0f, 0.0f), pose, false), Math::Vec2(0.0f, 0.0f));
}

TEST_F(ScrollCameraModeTest, TheBoundsAreTheGroundUnderTheProbeView)
{
    auto mode = MakeMode(50.0f);
    const Math::AABB& bounds = mode->GetBounds();
    EXPECT_NEAR(bounds.max.y, 50.0f * Tan07, 1e-3f);
    EXPECT_NEAR(bounds.min.y, -50.0f * Tan07, 1e-3f);
    EXPECT_NEAR(bounds.max.x - bounds.min.x, 2.0f * 50.0f * Tan07 * 4.0f / 3.0f, 1e-3f);
    // The half height was 50 tan 0.7 and becomes 25 tan 0.7.
    mode->UpdateBounds(0.5f);
    EXPECT_NEAR(mode->GetBounds().max.y, 25.0f * Tan07, 1e-3f) << "scaled about the centre";
}

TEST_F(ScrollCameraModeTest, TheViewFollowsTheZoom)
{
    struct Case
    {
        const char* What;
        float Height; // of the probe: bounds 2 height tan 0.7 high
        float Zoom;
        float MaxDistance;
        float Distance; // before the field of view rewrites it
        float ZoomAfter;
    };
    // Landscape: the largest distance is the bounds' height (up to 175) framed by the wide view, times 4/3.
    const float dMax50 = 50.0f * 4.0f / 3.0f;
    // Bounds 175 high are framed from about 103.9, which times 4/3 gives about 138.5. This is the
    // largest distance for the 200-high probes in the later tests too.
    const float dMax175 = 175.0f / (2.0f * Tan07) * 4.0f / 3.0f;
    // The distance is (1 - zoom) times the largest one, but at least 20, and the zoom is then
    // rewritten to fit. Zoom 0.9 of 66.7 would give 6.7; it is raised to 20 and the zoom becomes
    // 0.7. With the tiny bounds the largest distance is 13.3, so 20 corresponds to a zoom of -0.5.
    const Case cases[] = {
        {"zoom 0 frames the bounds", 50.0f, 0.0f, dMax50, dMax50, 0.0f},
        {"half way", 50.0f, 0.5f, dMax50, dMax50 / 2.0f, 0.5f},
        {"never nearer than 20", 50.0f, 0.9f, dMax50, 20.0f, (dMax50 - 20.0f) / dMax50},
        {"large bounds count as 175", 200.0f, 0.0f, dMax175, dMax175, 0.0f},
        // A probe so low that the largest distance is below 20: the zoom goes negative.
        {"tiny bounds", 10.0f, 0.0f, 40.0f / 3.0f, 20.0f, (40.0f / 3.0f - 20.0f) / (40.0f / 3.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        auto mode = MakeMode(c.Height);
        mode->SetZoom(c.Zoom);
        EXPECT_NEAR(mode->UpdateView(), c.MaxDistance, 1e-3f);
        EXPECT_NEAR(mode->GetZoom(), c.ZoomAfter, 1e-5f);
        float distance = c.Distance;
        // The call also changes `distance`, and the camera offset checked below holds this new
        // value, not the one in the table.
        const float fov = Vorn::ComputeFovForDistance(distance);
        EXPECT_NEAR(mode->GetCurrentFOV(), fov, 1e-5f);
        EXPECT_NEAR(mode->GetCameraOffset().z, distance, 1e-3f);
        // The factor 0.75 undoes the 4/3 in the largest distance: at zoom 0 with a height of 50
        // this equals the height of the bounds. Width and height start from the same length, and
        // each is then limited by its own side of the bounds.
        const float wide = 2.0f * Tan07 * c.Distance * 0.75f;
        const Math::AABB& bounds = mode->GetBounds();
        EXPECT_NEAR(mode->GetViewWidth(), std::min(wide, bounds.max.x - bounds.min.x), 1e-3f);
        EXPECT_NEAR(mode->GetViewHeight(), std::min(wide, bounds.max.y - bounds.min.y), 1e-3f);
        EXPECT_EQ(mode->GetCameraOffset().y, 0.0f) << "no offset without AddOffset";
    }
}

TEST_F(ScrollCameraModeTest, BoundsOfNoSizeStillGiveAFiniteView)
{
    // The probe stands on its look-at point: the bounds shrink to nothing.
    auto mode = MakeMode(0.0f);
    mode->SetZoom(0.5f);
    // The largest distance comes out of bounds without height, so a plain division by it to
    // recover the zoom would not give a finite number.
    const float maxDistance = mode->UpdateView();
    EXPECT_TRUE(std::isfinite(maxDistance));
    EXPECT_TRUE(std::isfinite(mode->GetZoom()));
    EXPECT_TRUE(std::isfinite(mode->GetCameraOffset().z));
    // Exact, because a distance of 20 is still within the range of the wide view and is not
    // stretched.
    EXPECT_EQ(mode->GetCameraOffset().z, 20.0f) << "the closest distance";
    const Cam::CameraData pose = Pose(*mode);
    EXPECT_TRUE(std::isfinite(pose.Position.x) && std::isfinite(pose.Position.y) &&
                std::isfinite(pose.Position.z));
}

TEST_F(ScrollCameraModeTest, ThePoseLooksAtTheScrollPositionWithOrWithoutTheOffset)
{
    auto plain = MakeMode(200.0f, false);
    plain->SetScrollPosition(Math::Vec2(3.0f, -4.0f));
    plain->UpdateView();
    Cam::CameraData pose = Pose(*plain);
    EXPECT_EQ(pose.Lookat, Math::Vec3(3.0f, -4.0f, 0.0f));
    EXPECT_EQ(pose.Position, Math::Vec3(3.0f, -4.0f, plain->GetCameraOffset().z));
    EXPECT_EQ(pose.FOV, plain->GetCurrentFOV());
    EXPECT_EQ(pose.Zmax, 512.0f);
    EXPECT_EQ(pose.Zmin, 0.1f);

    auto offset = MakeMode(200.0f, true);
    offset->SetZoom(0.5f);
    offset->SetScrollPosition(Math::Vec2(3.0f, -4.0f));
    // Half the largest distance is the distance at zoom 0.5, about 69.3, before the field of view
    // stretches it. The offset formula works on this value.
    const float distance = 0.5f * offset->UpdateView();
    const float q = distance / 100.0f;
    // With q about 0.693 this is 23.1 * (1 - 0.48), about 12.0. The offset fades to nothing as the
    // distance comes to 100.
    const float yOffset = distance / 3.0f * (1.0f - q * q);
    EXPECT_NEAR(offset->GetCameraOffset().y, yOffset, 1e-4f);
    pose = Pose(*offset);
    // The view is 87.5 high here, so the lift is about 5.8.
    const float lift = offset->GetViewHeight() / 15.0f;
    EXPECT_NEAR(pose.Lookat.y, -4.0f + 0.25f * yOffset + lift, 1e-4f);
    // Look-at point and camera share a quarter of the offset and the lift; the camera alone gets
    // the full offset on top, which tilts the view. Its height is also 5% more than the offset's
    // z.
    EXPECT_NEAR(pose.Position.y, -4.0f + 0.25f * yOffset + yOffset + lift, 1e-4f);
    EXPECT_NEAR(pose.Position.z, offset->GetCameraOffset().z * 1.05f, 1e-3f);
}

TEST_F(ScrollCameraModeTest, CenterOnZoomsInOnlyOnALargeLevelAndKeepsTheViewInside)
{
    struct Case
    {
        float Height;
        float Zoom;
    };
    for (const Case& c : {Case{200.0f, 0.27f}, Case{50.0f, 0.0f}})
    {
        SCOPED_TRACE(c.Height);
        auto mode = MakeMode(c.Height);
        // Far outside both levels, so the clamp decides x. For the larger level the right edge is
        // at about 224.6 and the view is 127.75 wide, which puts the scroll position at about
        // 160.7.
        mode->CenterOn(Math::Vec2(500.0f, 0.0f));
        EXPECT_FLOAT_EQ(mode->GetZoom(), c.Zoom);
        const Math::AABB& bounds = mode->GetBounds();
        EXPECT_NEAR(mode->GetScrollPosition().x, bounds.max.x - mode->GetViewWidth() / 2.0f, 1e-3f)
            << "clamped at the right edge";
    }
}

TEST_F(ScrollCameraModeTest, OneFingerDragsTheGroundAlongAndTheViewGlidesOnAfterwards)
{
    auto mode = MakeMode(200.0f);
    mode->SetZoom(0.5f);
    // A frame without a finger, so that the view already fits the zoom when the press takes its
    // ground point.
    mode->Update(20.0f);
    Finger(1, 500.0f, 400.0f, true);
    mode->Update(20.0f);
    EXPECT_TRUE(m_Rig.Log().Contains("Assigning zoom/scroll anchor 0 to cursor 1\n")) << m_Rig.Log().Text();
    EXPECT_EQ(mode->GetAnchor(0).Pointer, 1);
    // The ground point is stored at the press and stays the goal of the drag: the view moves until
    // this point lies under the finger again.
    const Math::Vec2 grabbed = mode->GetAnchor(0).Ground;
    EXPECT_EQ(mode->GetScrollPosition(), Math::Vec2(0.0f, 0.0f)) << "nothing moved yet";

    Finger(1, 540.0f, 380.0f, true);
    // The view follows smoothly instead of jumping, so it gets 2.4 seconds to settle before the
    // positions are compared.
    for (int i = 0; i < 120; ++i)
        mode->Update(20.0f);
    const Math::Vec2 under = GroundUnder(*mode, 540.0f, 380.0f);
    EXPECT_NEAR(under.x, grabbed.x, 0.05f) << "the grabbed point followed the finger";
    EXPECT_NEAR(under.y, grabbed.y, 0.05f);

    // A quick flick, then the finger lifts: the view goes on and slows down.
    Finger(1, 560.0f, 380.0f, true);
    mode->Update(20.0f);
    Finger(1, 560.0f, 380.0f, false);
    mode->Update(20.0f);
    EXPECT_TRUE(m_Rig.Log().Contains("Releasing zoom/scroll anchor 0 (was assigned to cursor 1)\n"));
    // A pointer index of -1 marks a free anchor.
    EXPECT_EQ(mode->GetAnchor(0).Pointer, -1);
    const float speed = mode->GetScrollVelocity().Length();
    EXPECT_GT(speed, 0.0f);
    const Math::Vec2 before = mode->GetScrollPosition();
    mode->Update(20.0f);
    // The smoothing factor 10h / (1 + 10h) for a frame of h = 0.02 s, which is 1/6. The scroll
    // speed is then multiplied by 1 - 0.4/6, about 0.933.
    const float alpha = 0.2f / 1.2f;
    EXPECT_NEAR(mode->GetScrollVelocity().Length(), speed * (1.0f - 0.4f * alpha), 1e-3f);
    EXPECT_NE(mode->GetScrollPosition(), before);
}

TEST_F(ScrollCameraModeTest, ASecondFingerStartsAPinchThatZooms)
{
    auto mode = MakeMode(200.0f);
    mode->SetZoom(0.3f);
    Finger(1, 400.0f, 384.0f, true);
    mode->Update(20.0f);
    // Both speeds are made nonzero so that the frame in which the second finger lands has
    // something to clear.
    mode->SetScrollVelocity(Math::Vec2(5.0f, 5.0f));
    mode->SetZoomVelocity(0.5f);
    Finger(2, 600.0f, 384.0f, true);
    mode->Update(20.0f);
    EXPECT_TRUE(m_Rig.Log().Contains("Assigning zoom/scroll anchor 1 to cursor 2\n"));
    EXPECT_EQ(mode->GetAnchor(1).Pointer, 2);
    EXPECT_EQ(mode->GetScrollVelocity(), Math::Vec2(0.0f, 0.0f)) << "zeroed as the pinch starts";
    EXPECT_EQ(mode->GetZoomVelocity(), 0.0f);
    EXPECT_FLOAT_EQ(mode->GetZoom(), 0.3f);

    // The fingers spread: the view closes in.
    Finger(1, 300.0f, 384.0f, true);
    Finger(2, 700.0f, 384.0f, true);
    for (int i = 0; i < 60; ++i)
        mode->Update(20.0f);
    EXPECT_GT(mode->GetZoom(), 0.5f);
    const Math::Vec2 left = GroundUnder(*mode, 300.0f, 384.0f);
    const Math::Vec2 right = GroundUnder(*mode, 700.0f, 384.0f);
    EXPECT_NEAR((left - right).Length(), (mode->GetAnchor(0).Ground - mode->GetAnchor(1).Ground).Length(),
                0.5f)
        << "the anchored points lie under the fingers again";
}

TEST_F(ScrollCameraModeTest, KeysAndWheelZoomPerSecond)
{
    struct Case
    {
        const char* What;
        std::vector<Input::InputEvent> Events;
        float Zoom;
        float Expected;
    };
    // A held arrow changes the zoom by 1 per second, so by 0.1 in this frame of 100 ms, and two
    // opposite arrows cancel out. A notch of the wheel adds 0.12 in the same frame. 0.05 - 0.1
    // would be below 0 and stops there.
    const Case cases[] = {
        {"up arrow", {Input::InputEvent::Key(0xC8, true)}, 0.2f, 0.3f},
        {"down arrow", {Input::InputEvent::Key(0xD0, true)}, 0.2f, 0.1f},
        {"down arrow stops at 0", {Input::InputEvent::Key(0xD0, true)}, 0.05f, 0.0f},
        {"a wheel notch", {Input::InputEvent::Wheel(120)}, 0.2f, 0.32f},
        {"both arrows", {Input::InputEvent::Key(0xC8, true), Input::InputEvent::Key(0xD0, true)}, 0.2f, 0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        auto mode = MakeMode(200.0f);
        mode->SetZoom(c.Zoom);
        Input::InputFrame frame;
        frame.ElapsedMs = 100.0f;
        frame.Events.assign(c.Events.begin(), c.Events.end());
        Input::InputManager::Inst().ApplyFrame(frame);
        // The keyboard is read after the frame is applied and before the mode's update, so that
        // the update sees the new key state.
        Input::InputManager::Inst().GetKeyboard().Read();
        mode->Update(100.0f);
        EXPECT_NEAR(mode->GetZoom(), c.Expected, 1e-5f);
        // The step ends (as MyApp's does): a release that came now acts, not held back into the next case.
        Input::InputManager::Inst().EndStep();
        // The input manager is shared by all the cases, so a key left down would go on zooming in
        // the next one. Wheel events have nothing to release.
        for (const Input::InputEvent& event : c.Events)
            if (event.Kind == Input::InputEvent::Type::Key)
                Input::InputManager::Inst().ApplyFrame(
                    Input::InputFrame{0.0f, {Input::InputEvent::Key(event.Code, false)}});
        Input::InputManager::Inst().GetKeyboard().Read();
        Input::InputManager::Inst().EndStep();
    }
}

TEST_F(ScrollCameraModeTest, ZoomingAboutTheMouseKeepsThePointUnderIt)
{
    auto mode = MakeMode(200.0f);
    mode->SetZoom(0.3f);
    // A mouse position away from the centre, where a change of zoom alone would shift the ground
    // under the pointer. The scroll position has to move to make up for it.
    m_Rig.Step({Input::InputEvent::Move(700, 300)});
    mode->Update(20.0f);
    const Math::Vec2 before = GroundUnder(*mode, 700.0f, 300.0f);
    // One key held for 100 ms takes the zoom from 0.3 to 0.4.
    Input::InputManager::Inst().ApplyFrame(Input::InputFrame{20.0f, {Input::InputEvent::Key(0xC8, true)}});
    Input::InputManager::Inst().GetKeyboard().Read();
    mode->Update(100.0f);
    EXPECT_NEAR(mode->GetZoom(), 0.4f, 1e-5f);
    const Math::Vec2 after = GroundUnder(*mode, 700.0f, 300.0f);
    EXPECT_NEAR(after.x, before.x, 1e-2f);
    EXPECT_NEAR(after.y, before.y, 1e-2f);
    Input::InputManager::Inst().ApplyFrame(Input::InputFrame{0.0f, {Input::InputEvent::Key(0xC8, false)}});
    Input::InputManager::Inst().GetKeyboard().Read();
}

TEST_F(ScrollCameraModeTest, AStrictTargetIsChasedAndTakesTheControlsAway)
{
    auto mode = MakeMode(200.0f);
    mode->SetZoom(0.0f);
    const float maxDistance = mode->UpdateView();
    // The pressed finger and the held key would scroll and zoom by themselves; they are here to
    // show that a strict target overrules both.
    Finger(1, 500.0f, 400.0f, true);
    Input::InputManager::Inst().ApplyFrame(Input::InputFrame{20.0f, {Input::InputEvent::Key(0xC8, true)}});
    Input::InputManager::Inst().GetKeyboard().Read();
    mode->AddTarget(Math::Vec2(40.0f, 0.0f), Math::Vec2(0.0f, 0.0f), false, -1.0f, Math::Vec2(30.0f, 30.0f));
    mode->Update(100.0f);
    EXPECT_EQ(mode->GetAnchor(0).Pointer, -1) << "no pointer takes an anchor";
    // Toward distance 100 at 0.05 zoom per second at most, whatever the keys say.
    const float toward = std::clamp(1.0f - 100.0f / maxDistance, -0.05f, 0.05f);
    // 1 - 100/138.5 is about 0.28 and is cut to 0.05, so a tenth of a second adds 0.005. The held
    // key alone would have added 0.1.
    EXPECT_NEAR(mode->GetZoom(), toward * 0.1f, 1e-5f);
    // About 1.4 units of the 40 to the target.
    EXPECT_NEAR(mode->GetScrollPosition().x, 0.1f * 0.1f * maxDistance, 1e-3f)
        << "base speed 0.1 d per second";

    // With a speed the chase is faster, and it never passes the target.
    mode->SetScrollPosition(Math::Vec2(0.0f, 0.0f));
    mode->AddTarget(Math::Vec2(4.0f, 0.0f), Math::Vec2(0.0f, 0.0f), false, 5.0f, Math::Vec2(30.0f, 30.0f));
    mode->Update(100.0f);
    // The step at this speed would be longer than the 4 units left, so it ends exactly on the
    // target.
    EXPECT_FLOAT_EQ(mode->GetScrollPosition().x, 4.0f);
    Input::InputManager::Inst().ApplyFrame(Input::InputFrame{0.0f, {Input::InputEvent::Key(0xC8, false)}});
    Input::InputManager::Inst().GetKeyboard().Read();
}

TEST_F(ScrollCameraModeTest, ASoftTargetMovesTheViewOnlyNearTheEdge)
{
    auto mode = MakeMode(200.0f);
    mode->SetZoom(0.5f);
    mode->Update(20.0f);
    const Math::Vec2 margin(30.0f, 30.0f);
    // The third argument makes the target a soft one: near the middle it moves neither the scroll
    // position nor the zoom.
    mode->AddTarget(Math::Vec2(5.0f, 5.0f), Math::Vec2(50.0f, 0.0f), true, -1.0f, margin);
    mode->Update(20.0f);
    EXPECT_EQ(mode->GetScrollPosition(), Math::Vec2(0.0f, 0.0f)) << "inside the inner area";
    EXPECT_FLOAT_EQ(mode->GetZoom(), 0.5f) << "no pull on the zoom";

    // Near the edge the view moves, and the player's keys still zoom.
    const Math::Vec2 corner = Vorn::ScreenToGround(Math::Vec2(1.0f, 1.0f), Pose(*mode), true);
    Input::InputManager::Inst().ApplyFrame(Input::InputFrame{20.0f, {Input::InputEvent::Key(0xC8, true)}});
    Input::InputManager::Inst().GetKeyboard().Read();
    mode->AddTarget(Math::Vec2(corner.x, 0.0f), Math::Vec2(0.0f, 0.0f), true, -1.0f, margin);
    mode->Update(20.0f);
    EXPECT_NE(mode->GetScrollPosition().x, 0.0f);
    EXPECT_EQ(mode->GetScrollPosition().y, 0.0f);
    // The key adds 0.02 in 20 ms, so a soft target leaves the zoom to the player.
    EXPECT_NEAR(mode->GetZoom(), 0.52f, 1e-5f);
    Input::InputManager::Inst().ApplyFrame(Input::InputFrame{0.0f, {Input::InputEvent::Key(0xC8, false)}});
    Input::InputManager::Inst().GetKeyboard().Read();
}

TEST_F(ScrollCameraModeTest, WithoutInputTheVelocitiesDecay)
{
    auto mode = MakeMode(200.0f);
    mode->SetZoom(0.4f);
    mode->SetScrollVelocity(Math::Vec2(10.0f, 0.0f));
    mode->SetZoomVelocity(1.0f);
    mode->Update(20.0f);
    // This is 1/6 for a frame of 20 ms. The scroll speed falls from 10 to about 9.33 and the zoom
    // speed from 1 to about 0.867.
    const float alpha = 0.2f / 1.2f;
    EXPECT_NEAR(mode->GetScrollVelocity().x, 10.0f * (1.0f - 0.4f * alpha), 1e-4f);
    EXPECT_NEAR(mode->GetZoomVelocity(), 1.0f * (1.0f - 0.8f * alpha), 1e-5f);
    // The position moves by the speed after its decay: 9.33 * 0.02 is about 0.187.
    EXPECT_NEAR(mode->GetScrollPosition().x, 10.0f * (1.0f - 0.4f * alpha) * 0.02f, 1e-4f);
    EXPECT_NEAR(mode->GetZoom(), 0.4f + (1.0f - 0.8f * alpha) * 0.02f, 1e-5f);
    // A long frame counts as it is; a short one as 1/60 s.
    mode->SetScrollVelocity(Math::Vec2(10.0f, 0.0f));
    mode->SetScrollPosition(Math::Vec2(0.0f, 0.0f));
    mode->Update(1.0f);
    const float h = 1.0f / 60.0f;
    // With h = 1/60 this is 1/7, so the 1 ms frame moves the view by about 0.157.
    const float shortAlpha = 10.0f * h / (1.0f + 10.0f * h);
    EXPECT_NEAR(mode->GetScrollPosition().x, 10.0f * (1.0f - 0.4f * shortAlpha) * h, 1e-4f);
}

TEST_F(ScrollCameraModeTest, FrameBoxFitsTheBoxInsideTheSafeFrame)
{
    struct Case
    {
        const char* What;
        Math::AABB Box;
        float HalfWidth;
    };
    // Safe frame on 1024 x 768: 46 by 60 pixels; the box grows so it covers the screen inside it.
    const Case cases[] = {
        {"wide: the half width stays",
         {{-400.0f, 0.0f, 0.0f}, {400.0f, 200.0f, 0.0f}},
         400.0f + 46.0f * 800.0f / 932.0f},
        {"tall: widened to the aspect",
         {{0.0f, -200.0f, 0.0f}, {100.0f, 200.0f, 0.0f}},
         (200.0f + 60.0f * 400.0f / 648.0f) * 4.0f / 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        auto mode = MakeMode(100.0f);
        // Zoom and scroll position start away from 0 to show that FrameBox resets the first and
        // leaves the second alone.
        mode->SetZoom(0.6f);
        mode->SetScrollPosition(Math::Vec2(7.0f, 7.0f));
        mode->FrameBox(c.Box);
        const Math::Vec3 centre = c.Box.GetCenter();
        EXPECT_EQ(mode->GetLookat(), Math::Vec3(centre.x, centre.y, 0.0f));
        // The camera stands where tan 0.7 spans the half width: about 521.8 for the wide box.
        EXPECT_NEAR(mode->GetPosition().z, c.HalfWidth / Tan07, 1e-2f);
        EXPECT_EQ(mode->GetPosition().x, centre.x);
        EXPECT_EQ(mode->GetZoom(), 0.0f);
        EXPECT_EQ(mode->GetScrollPosition(), Math::Vec2(7.0f, 7.0f));
    }
}

TEST_F(ScrollCameraModeTest, ACopyTakesThePropertyAndStartsItsViewAfresh)
{
    auto mode = MakeMode(200.0f, false);
    mode->SetScrollPosition(Math::Vec2(9.0f, 9.0f));
    std::unique_ptr<Vorn::GameCameraMode> copy(static_cast<Vorn::GameCameraMode*>(mode->Clone()));
    // The default mode has the offset switched on, so false can only have come from the mode that
    // was cloned.
    EXPECT_FALSE(copy->GetAddOffset());
    EXPECT_EQ(copy->GetScrollPosition(), Math::Vec2(0.0f, 0.0f));
    // The starting offset of a fresh mode; the copy has not worked out a view of its own yet.
    EXPECT_EQ(copy->GetCameraOffset(), Math::Vec3(0.0f, 0.0f, 100.0f));
    EXPECT_TRUE(Vorn::GameCameraMode::Default().GetAddOffset());
}

} // namespace
