/*
 * Exercises the camera entity from its defaults to the matrices it hands to the renderer and the
 * device. The tests create cameras through Inst, drive them with setters, Update, ToRenderer or
 * CameraUpdate, and compare the results with numbers worked out by hand. ToRenderer is the central
 * step: it builds the view and projection matrices, turns the entity towards its target and passes
 * viewport and eye to the renderer, so it comes before the checks on projection. Cameras that stay
 * outside the manager are destroyed by the test itself with Destruct(true); the last test
 * registers its cameras instead.
 */
#include "New3D/DX8Material.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialData.h"
#include "System/Random.h"
#include "Utilities/GizmoDrawer.h"
#include "d3d8/CallLog.h"
#include "d3d8/RecordingControls.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using Entities::Camera;
using EntityTest::SceneRig;

namespace EntityTest
{

// A class derived from the camera, with an id of its own.
class WideCamera : public Camera
{
    // The id differs from the camera's own, so a lookup by exact class id tells the two apart
    // although one derives from the other.
    CF_DECLARE_CLASS(WideCamera, Camera, 0x7E57CA01)
};

CF_IMPLEMENT_CLASS(WideCamera, "WideCamera", 1)

void WideCamera::Describe(CF::ClassBuilder<WideCamera>&) {}

} // namespace EntityTest

namespace
{

using EntityTest::WideCamera;

// Compares element by element with an absolute tolerance. EXPECT rather than ASSERT lets the loop
// go on, so one run reports every element that is off, with its row and column.
void ExpectViewNear(const Math::Mat4& a, const Math::Mat4& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a(r, c), b(r, c), tolerance) << "element " << r << "," << c;
}

Math::Mat4 FromDevice(const D3DMATRIX& device)
{
    Math::Mat4 m;
    // A raw copy works because both types hold sixteen floats row by row; a change to the layout
    // of either would scramble the result without a compile error.
    std::memcpy(m.m, device.m, sizeof(m.m));
    return m;
}

class CameraTest : public ::testing::Test
{
protected:
    // The caller owns the new camera and has to call Destruct on it, unless it is registered with
    // the manager.
    Camera* NewCamera() { return static_cast<Camera*>(Camera::Inst()); }
    New3D::DX8RenderManager& Renderer() { return *New3D::DX8RenderManager::Inst(); }

    // The test framework builds a new fixture for each test, so no scene state carries over from
    // one test to the next.
    SceneRig m_Rig;
};

TEST_F(CameraTest, ANewCameraHasTheDefaultsAndTheDisplaysAspect)
{
    Camera* camera = NewCamera();
    EXPECT_FLOAT_EQ(camera->GetFOV(), 1.4f);
    EXPECT_FLOAT_EQ(camera->GetZMin(), 0.1f);
    EXPECT_FLOAT_EQ(camera->GetZMax(), 512.0f);
    EXPECT_EQ(camera->GetLookat(), Math::Vec3(0, 0, 1));
    EXPECT_EQ(camera->GetUpVector(), Math::Vec3(0, 1, 0));
    EXPECT_EQ(camera->GetViewportMin(), Math::Vec2(0, 0));
    EXPECT_EQ(camera->GetViewportSize(), Math::Vec2(1, 1));
    EXPECT_FLOAT_EQ(camera->GetShadowPlaneDepth(), 20.0f);
    // The aspect is compared with the renderer's own value because it follows the display and is
    // no constant of the camera.
    EXPECT_FLOAT_EQ(camera->GetAspect(), Renderer().GetAspectRatio());
    EXPECT_TRUE(camera->IsSceneRoot());
    // The matrices become valid only with ToRenderer, which has not run yet.
    EXPECT_FALSE(camera->GetAreMatricesValid());
    EXPECT_EQ(camera->GetPosition(), Math::Vec3(0, 0, 0));
    EXPECT_EQ(camera->GetClassId(), 0xCBFC7B40u);
    camera->Destruct(true);
}

TEST_F(CameraTest, FieldsOfViewConvertBetweenAxes)
{
    Camera* camera = NewCamera();
    camera->SetAspect(1.0f);
    // With an aspect of 1 both axes have the same angle, so the default of 1.4 comes back
    // unchanged.
    EXPECT_FLOAT_EQ(camera->GetFOVX(), 1.4f);
    camera->SetAspect(1.5f);
    camera->SetFOVX(1.9f);
    // The angle goes through tan and atan on the way in and again on the way out, hence a
    // tolerance instead of an exact match.
    EXPECT_NEAR(camera->GetFOVX(), 1.9f, 1e-6f);
    // The ratio scales the tangent of the half angle, not the angle: tan(0.5) = 0.546, doubled
    // 1.093, whose arc tangent 0.830 gives about 1.659 and not 2.
    EXPECT_FLOAT_EQ(Camera::FovToFov(1.0f, 2.0f), 2.0f * std::atan(std::tan(0.5f) * 2.0f));
    camera->Destruct(true);
}

TEST_F(CameraTest, ShakesAgeAndMoveTheOffsetAndRoll)
{
    Camera* camera = NewCamera();
    // The shake lasts 2 seconds while Update takes milliseconds, so an update of 1000 leaves 1.0
    // remaining.
    camera->AddShake(0.5f, 2.0f);
    // The random values the update will draw.
    Tsrand(1234, 0);
    // Elements of a braced list are evaluated from left to right, so u[0] is certain to be the
    // first draw. The checks below rely on that order: roll first, then x, y and z.
    const float u[4] = {Trand(0) * 4.656612873077393e-10f, Trand(0) * 4.656612873077393e-10f,
                        Trand(0) * 4.656612873077393e-10f, Trand(0) * 4.656612873077393e-10f};
    // Seeding again with the same values makes the update draw the four numbers just recorded.
    Tsrand(1234, 0);
    camera->Update(1000.0f);
    ASSERT_EQ(camera->GetShakes().size(), 1u);
    EXPECT_FLOAT_EQ(camera->GetShakes().front().Remaining, 1.0f);
    // s = 0.5 * 1 / 2 = 0.25, a = 0.5, A = atan(0.5), t = 1.
    const float a = 0.5f;
    // The roll scales with a itself, the offset with its arc tangent, here about 0.464.
    const float angle = std::atan(a);
    EXPECT_NEAR(camera->GetShakeRoll(), u[0] * a, 1e-6f);
    EXPECT_NEAR(camera->GetShakeOffset().x, u[1] * angle, 1e-6f);
    EXPECT_NEAR(camera->GetShakeOffset().y, u[2] * angle, 1e-6f);
    EXPECT_NEAR(camera->GetShakeOffset().z, u[3] * angle, 1e-6f);

    const Math::Vec3 offset = camera->GetShakeOffset();
    const float roll = camera->GetShakeRoll();
    // An update of zero length neither ages the shake nor draws new random values, so the picture
    // stands still while time does.
    camera->Update(0.0f);
    EXPECT_FLOAT_EQ(camera->GetShakes().front().Remaining, 1.0f);
    EXPECT_EQ(camera->GetShakeOffset(), offset);
    EXPECT_EQ(camera->GetShakeRoll(), roll);

    // 1.5 seconds exceed the 1.0 that remained, so the shake is removed. Offset and roll are
    // checked for zero after one further update.
    camera->Update(1500.0f);
    EXPECT_TRUE(camera->GetShakes().empty());
    camera->Update(1.0f);
    EXPECT_EQ(camera->GetShakeOffset(), Math::Vec3(0, 0, 0));
    EXPECT_EQ(camera->GetShakeRoll(), 0.0f);
    camera->Destruct(true);
}

TEST_F(CameraTest, AShakeOfNoDurationIsGoneAtTheNextUpdate)
{
    Camera* camera = NewCamera();
    // The strength is scaled by remaining time over duration, so a duration of zero is the edge
    // case of that division.
    camera->AddShake(1.0f, 0.0f);
    camera->Update(20.0f);
    EXPECT_TRUE(camera->GetShakes().empty());
    camera->Destruct(true);
}

TEST_F(CameraTest, ToRendererSendsTheHandComputedViewAndProjectionToTheDevice)
{
    Camera* camera = NewCamera();
    const Math::Vec3 eye(1, 2, 3);
    camera->SetPosition(eye);
    // The target lies 10 units along +x. Only the direction counts, which is why the renderer
    // reports (1, 0, 0) below.
    camera->SetLookat(Math::Vec3(11, 2, 3));
    // Viewport values are fractions of the display: on 640 pixels, 0.25 starts at 160 and a width
    // of 0.5 covers 320.
    camera->SetViewportMin(Math::Vec2(0.25f, 0.0f));
    camera->SetViewportSize(Math::Vec2(0.5f, 1.0f));
    camera->ToRenderer();

    // Looking along +x with +y up: the camera's X axis (the screen's right) is +z, Y is +y, Z is +x.
    const Math::Mat4 view(0, 0, 1, 0, //
                          0, 1, 0, 0, //
                          1, 0, 0, 0, //
                          -3, -2, -1, 1);
    // 0.7 is half the default field of view of 1.4, which is therefore the vertical angle.
    const float yScale = 1.0f / std::tan(0.7f);
    // The aspect stays that of the whole display, although the viewport covers only half its
    // width.
    const float aspect = 640.0f / 480.0f;
    // With this q a depth of 0.1 maps to 0 and a depth of 512 to 1.
    const float q = 512.0f / (512.0f - 0.1f);
    const Math::Mat4 projection(yScale / aspect, 0, 0, 0, //
                                0, yScale, 0, 0,          //
                                0, 0, q, 1,               //
                                0, 0, -q * 0.1f, 0);
    // The last row of the view is the negated eye position along each camera axis: -3 along +z, -2
    // along +y and -1 along +x.
    ExpectViewNear(camera->GetViewMatrix(), view);
    ExpectViewNear(camera->GetProjectionMatrix(), projection);
    EXPECT_TRUE(camera->GetAreMatricesValid());
    // The camera entity now faces what it looks at.
    ExpectViewNear(camera->GetTransform(), Math::Mat4(0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1));
    EXPECT_EQ(Renderer().GetViewOrg(), eye);
    EXPECT_EQ(Renderer().GetViewDir(), Math::Vec3(1, 0, 0));
    Math::Vec2 origin, size;
    Renderer().GetViewport(origin, size);
    EXPECT_EQ(origin, Math::Vec2(0.25f, 0.0f));
    EXPECT_EQ(size, Math::Vec2(0.5f, 1.0f));

    // What reaches the recording device with the next draw.
    New3D::DX8Material material(new New3D::MaterialData(1, 1, "test"));
    Renderer().SetCurrentMaterial(&material, 1.0f);
    const New3D::DXDefaultVertices::Lit triangle[3] = {
        {0, 0, 0, 0, 0, -1, 0, 0}, {0, 1, 0, 0, 0, -1, 0, 0}, {1, 1, 0, 0, 0, -1, 0, 0}};
    D3D8::IRecordingDevice* recorder = D3D8::IRecordingDevice::From(Renderer().GetDirect3DDevice());
    ASSERT_NE(recorder, nullptr);
    // Emptying the log first ensures that the state found below belongs to this draw.
    recorder->ClearLog();
    Renderer().DrawPrimitive(New3D::PrimitiveType::TriangleList, 1, triangle, &Math::Mat4::Identity, false);
    const D3D8::DeviceState* state = nullptr;
    for (const D3D8::LoggedEntry& entry : recorder->Log())
    {
        // Not each entry carries a state, and the last one that does wins. The pointer is borrowed
        // from the entry, so the log must stay untouched until the checks are done.
        if (entry.state)
            state = entry.state.get();
    }
    ASSERT_NE(state, nullptr);
    ExpectViewNear(FromDevice(state->view), view);
    ExpectViewNear(FromDevice(state->projection), projection);
    EXPECT_EQ(state->viewport.X, 160u);
    EXPECT_EQ(state->viewport.Width, 320u);
    camera->Destruct(true);
}

TEST_F(CameraTest, PointsOnTheViewingAxisProjectToTheScreenCentre)
{
    Camera* camera = NewCamera();
    camera->SetPosition(Math::Vec3(1, 2, 3));
    camera->SetLookat(Math::Vec3(1, 2, 13));
    camera->ToRenderer();
    Math::Vec3 screen;
    camera->ProjectPoint(Math::Vec3(1, 2, 20), &screen);
    EXPECT_NEAR(screen.x, 320.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 240.0f, 1e-3f);
    // Up in the world is up on the screen's y: not flipped.
    camera->ProjectPoint(Math::Vec3(1, 3, 20), &screen);
    EXPECT_GT(screen.y, 240.0f);
    // Seen from below (looking along +z), world +x lies on the screen's left; seen from above, on its
    // right.
    camera->ProjectPoint(Math::Vec3(2, 2, 20), &screen);
    EXPECT_LT(screen.x, 320.0f);
    // The target stays at z = 13, so from z = 30 the camera looks along -z. The point at z = 20 is
    // still in front, but left and right have changed places.
    camera->SetPosition(Math::Vec3(1, 2, 30));
    // ToRenderer runs again after each move so that the projection uses matrices for the new
    // position.
    camera->ToRenderer();
    camera->ProjectPoint(Math::Vec3(2, 2, 20), &screen);
    EXPECT_GT(screen.x, 320.0f);
    camera->SetPosition(Math::Vec3(1, 2, 3));
    camera->ToRenderer();

    Math::Vec3 world;
    // Depth is not linear: 0.5 lies only about 0.2 units in front of the eye, near z = 3.2.
    EXPECT_TRUE(camera->UnProjectPoint(Math::Vec3(320, 240, 0.5f), &world));
    EXPECT_NEAR(world.x, 1.0f, 1e-3f);
    EXPECT_NEAR(world.y, 2.0f, 1e-3f);
    EXPECT_GT(world.z, 3.0f);
    // The screen's y is flipped on the way back.
    EXPECT_TRUE(camera->UnProjectPoint(Math::Vec3(320, 100, 0.5f), &world));
    // ProjectPoint counts y upwards and UnProjectPoint downwards, so a projected y has to be
    // mirrored (480 - y here) before it is passed back.
    EXPECT_GT(world.y, 2.0f);
    camera->Destruct(true);
}

TEST_F(CameraTest, ACameraDrawnForAnotherShowsItsTargetWithFlagOne)
{
    Camera* viewer = NewCamera();
    Camera* other = NewCamera();
    other->SetPosition(Math::Vec3(0, 0, 5));
    other->SetLookat(Math::Vec3(0, 0, 9));
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    // The drawer is shared, so shapes left by earlier code would spoil the counts.
    drawer.Clear();
    // A camera that is drawn through itself adds no shapes.
    other->CameraUpdate(*other, 1);
    EXPECT_TRUE(drawer.GetShapes().empty());
    other->CameraUpdate(*viewer, 1);
    const auto& shapes = drawer.GetShapes();
    ASSERT_EQ(shapes.size(), 3u);
    // The scene-entity axes, then the target sphere and the line to it.
    EXPECT_EQ(shapes[0].Kind, Utilities::GizmoDrawer::ShapeKind::Tripod);
    EXPECT_EQ(shapes[1].Kind, Utilities::GizmoDrawer::ShapeKind::Sphere);
    EXPECT_EQ(shapes[1].From, Math::Vec3(0, 0, 9));
    EXPECT_EQ(shapes[1].Segments, 8);
    EXPECT_EQ(shapes[1].Colors[0], Math::Color(0, 1, 0, 1));
    EXPECT_EQ(shapes[2].Kind, Utilities::GizmoDrawer::ShapeKind::Line);
    EXPECT_EQ(shapes[2].From, Math::Vec3(0, 0, 5));
    EXPECT_EQ(shapes[2].To, Math::Vec3(0, 0, 9));
    EXPECT_EQ(shapes[2].Colors[0], Math::Color(1, 0, 0, 1));
    viewer->Destruct(true);
    other->Destruct(true);
}

TEST_F(CameraTest, ACopyTakesThePropertiesButStartsLikeANewCamera)
{
    Camera* camera = NewCamera();
    camera->SetFOV(0.9f);
    camera->SetLookat(Math::Vec3(4, 5, 6));
    camera->AddShake(1.0f, 1.0f);
    // This makes the source's matrices valid, so the false read from the copy shows that the state
    // was not taken over.
    camera->ToRenderer();
    auto* copy = static_cast<Camera*>(CF::CloneObject(*camera));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassId(), Camera::StaticClassId);
    EXPECT_FLOAT_EQ(copy->GetFOV(), 0.9f);
    EXPECT_EQ(copy->GetLookat(), Math::Vec3(4, 5, 6));
    EXPECT_FALSE(copy->GetAreMatricesValid());
    EXPECT_TRUE(copy->GetShakes().empty());
    copy->Destruct(true);
    camera->Destruct(true);
}

TEST_F(CameraTest, OnlyCamerasOfExactlyThatClassAreListedButClearingKeepsDerivedOnes)
{
    WideCamera::RegClass();
    auto* wide = static_cast<WideCamera*>(WideCamera::Inst());
    // The derived camera is registered first, so a list that accepted it would have it at the
    // front.
    wide->SetId(2);
    Camera* camera = NewCamera();
    camera->SetId(3);
    m_Rig.Add(4, "A");
    m_Rig.Manager().Register(wide, true, CF::LoadingSessionHolder(), true, 0);
    m_Rig.Manager().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    // Registration is queued; the lists are read after the flush.
    m_Rig.Manager().Flush();
    ASSERT_EQ(m_Rig.Manager().GetCameras().size(), 1u);
    EXPECT_EQ(m_Rig.Manager().GetCameras().front(), camera);

    m_Rig.Manager().ClearScene(true);
    m_Rig.Manager().Flush();
    // The two left are both cameras, the derived one included, while the plain entity with id 4 is
    // gone.
    EXPECT_EQ(m_Rig.Manager().CountEntities(), 2u);
    EXPECT_EQ(m_Rig.Manager().QueryEntity(4), nullptr);
}

} // namespace
