/*
 * Runs whole frames through MyApp and judges them by what the recording device logged: the order
 * of the draws, what an interface refresh leaves out, the fade overlay, the frame rates and the
 * release of materials. The log grows until it is cleared, so a test that compares two frames
 * clears it in between. The base fixture offers an almost empty frame, and the derived one fills
 * the parts of a frame with recognisable geometry and turns the logged draws back into names.
 */
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Math/Vec4.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DXDefaultVertices.h"
#include "New3D/MaterialManager.h"
#include "UI/DrawerUI.h"
#include "UI/WidgetManager.h"
#include "UI/Window.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/MyApp.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using D3D8::LoggedCall;
using ShellTest::Calls;

// Without a camera or a fade, a frame from this fixture logs no coloured draws, so the tests can
// attribute what they find to what they added themselves.
class DrawFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A white fade texture: the overlay takes the colour of its vertices.
        m_Rig.Data().Write("data/textures/fade.tga", RenderTest::Tga(2, 2, 0xFFFFFFFF, true));
        // Drops what the rig's own start-up logged, so that the tests see only calls made after
        // this point.
        m_Rig.Render().Recorder().ClearLog();
        New3D::DX8RenderManager::Inst()->GetDisplayDim(&m_Width, &m_Height);
    }

    // The vertices of the logged draws of coloured vertices.
    std::vector<std::vector<New3D::DXDefaultVertices::Colored>> ColoredDraws()
    {
        std::vector<std::vector<New3D::DXDefaultVertices::Colored>> draws;
        for (const D3D8::LoggedEntry* entry : m_Rig.Render().Draws())
        {
            // Draws are told apart by vertex size alone, so anything else drawn with coloured
            // vertices would be returned as well.
            if (entry->stride != sizeof(New3D::DXDefaultVertices::Colored))
                continue;
            // The log holds raw bytes, so the number of vertices is the byte count divided by the
            // stride, and the bytes are copied into properly typed storage.
            std::vector<New3D::DXDefaultVertices::Colored> vertices(entry->vertices.size() / entry->stride);
            std::memcpy(vertices.data(), entry->vertices.data(), vertices.size() * entry->stride);
            draws.push_back(vertices);
        }
        return draws;
    }

    // The main camera, drawing into the main display list.
    void AddCamera()
    {
        auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
        camera->SetId(900);
        New3D::DX8DisplayManager& display = *New3D::DX8DisplayManager::Inst();
        // The camera refers to the list by handle and gets it before it is registered, so it is
        // complete once the flush is done.
        camera->SetDisplayList(display.GetDisplayListHandle(display.GetMainDisplayList()));
        Entities::EntitiesManager::Inst().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
        Entities::EntitiesManager::Inst().Flush();
    }

    ShellTest::ShellRig m_Rig;
    unsigned m_Width = 0;
    unsigned m_Height = 0;
};

// Each part of a frame queues one thing that can be told apart in the device's log: the main display
// list, the four draw batches and the interface by a marker x, the gizmos by their kind of draw, the
// gizmo text by its depth and the fade by its own.
class DrawOrderTest : public DrawFrameTest
{
protected:
    // The values start at 1 so that a zeroed vertex matches no marker, and they stay far below
    // 300, where the gizmo text begins. Name uses the lit ones as indices into its table, so
    // reordering them means changing that table too.
    enum Marker
    {
        ListMarker = 1,
        LitMarker,
        ColoredMarker,
        SecondLitMarker,
        SecondColoredMarker,
        InterfaceMarker
    };

    void SetUp() override
    {
        // Must come first, because the window's position below is divided by the width read there.
        DrawFrameTest::SetUp();
        // The material of what is drawn without one, as engine initialisation names it.
        m_Rig.Data().Write("default.tga", RenderTest::Tga(2, 2, 0xFFFFFFFF, false));
        New3D::MaterialManager::Inst()->LoadDefaultMaterial("default");
        ASSERT_TRUE(m_Rig.LoadFont());
        // The interface: a window whose left edge is the marker.
        auto* window = static_cast<UI::Window*>(UI::Window::Inst());
        window->SetName("Panel");
        // Positions are fractions of the screen, so on a display 640 wide 6 / 640 puts the left
        // edge at pixel 6.
        window->SetPosition(Math::Vec2(InterfaceMarker / static_cast<float>(m_Width), 0.0f));
        window->SetSize(Math::Vec2(0.5f, 0.5f));
        ASSERT_TRUE(UI::WidgetManager::Inst()->AddWidget(window));
        // Stored only after the window was added, so TearDown does not remove a window that never
        // got in.
        m_Window = window;
        MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 1.0f, nullptr, nullptr, true);
        // 500 ms of a fade of one second leaves it half way. DrawFrame does not advance the fade
        // itself, so the overlay stays in each frame these tests draw.
        MyApp::UpdateFade(500.0f);
    }
    void TearDown() override
    {
        if (m_Window)
            UI::WidgetManager::Inst()->RemoveWidget(m_Window, true);
    }

    // A triangle with its first vertex at x = marker.
    template <typename Batch> static void AddTriangle(Batch& batch, float marker)
    {
        // The batch hands out room for three vertices and they are filled in place. The helper
        // returns void because the assertion macro below needs that, and a failure leaves only
        // this helper, not the test.
        auto* vertices = batch.AddPrimitives(0, 3, &Math::Mat4::Identity, New3D::PrimitiveType::TriangleList,
                                             0, nullptr, true);
        ASSERT_NE(vertices, nullptr);
        for (int i = 0; i < 3; ++i)
        {
            // Zeroing also sets the depth to 0, which keeps these triangles from being named as
            // the fade at 1.1.
            vertices[i] = {};
            vertices[i].x = marker + static_cast<float>(i);
            vertices[i].y = static_cast<float>(i % 2);
        }
    }
    static void DrawBatchElement(New3D::IDisplayListElement* element, void*)
    {
        // The display list hands back the element it was given, and only m_ListBatch is queued
        // with this callback, so the cast holds.
        static_cast<Vorn::LitDrawBatch*>(element)->Render();
    }

    // Something in every part of the frame.
    void QueueEverything()
    {
        AddTriangle(m_ListBatch, ListMarker);
        // The list keeps a pointer to the batch until a full frame draws it, which after a refresh
        // is one frame later. The batch is therefore a member and not a local.
        New3D::DX8DisplayManager::Inst()->GetMainDisplayList()->AddToLayer(
            New3D::DX8DisplayList::Layer0, &m_ListBatch, &DrawOrderTest::DrawBatchElement, nullptr,
            New3D::ShadowNone, true, true);
        MyApp::Globals& globals = m_Rig.App().GetGlobals();
        AddTriangle(*globals.LitBatch, LitMarker);
        AddTriangle(*globals.ColoredBatch, ColoredMarker);
        AddTriangle(*globals.SecondLitBatch, SecondLitMarker);
        AddTriangle(*globals.SecondColoredBatch, SecondColoredMarker);
        Utilities::GizmoDrawer& gizmos = Utilities::GizmoDrawer::Inst();
        // The tripod comes out as one draw of three lines and the next call as one of a single
        // line, which is how Name separates them.
        gizmos.DrawTripod(Math::Mat4::Identity, Math::Color(), Math::Color(), Math::Color(), Math::Color(),
                          1.0f, 1.0f);
        gizmos.DrawLine(Math::Vec3(), Math::Vec3(1.0f, 0.0f, 0.0f), Math::Color(), Math::Color(), 1.0f);
        // Starting at x = 300 puts the text beyond all the markers.
        gizmos.DrawTextA(Math::Vec2(300.0f, 20.0f), "%s", "Frame");
    }

    // The logged draws, named by what they drew.
    std::vector<std::string> DrawNames()
    {
        // The names keep the order of the log, so comparing the vectors checks the drawing order
        // and also catches extra or missing draws.
        std::vector<std::string> names;
        for (const D3D8::LoggedEntry* entry : m_Rig.Render().Draws())
            names.push_back(Name(*entry));
        return names;
    }
    std::string Name(const D3D8::LoggedEntry& entry) const
    {
        // Relies on the vertices starting with x, y and z as floats, so the first vertex can be
        // read before its type is known.
        float first[3];
        std::memcpy(first, entry.vertices.data(), sizeof first);
        if (entry.stride == sizeof(New3D::DXDefaultVertices::Lit))
        {
            // The gaps at 0 and 3 are values no lit triangle uses: a lit draw starting at x = 4 is
            // "second lit", while one at 3 would be reported as unknown.
            const char* const names[] = {"?", "list", "lit", "?", "second lit"};
            const int marker = static_cast<int>(first[0]);
            return marker >= 0 && marker < 5 ? names[marker] : "?";
        }
        // Lines have to be sorted out before the positions are looked at, since the gizmos start
        // at the origin and carry no marker.
        if (entry.primitiveType == D3DPT_LINELIST)
            return entry.primitiveCount == 3 ? "tripod" : "line";
        // An exact comparison is enough, because the overlay's depth is passed through without any
        // arithmetic.
        if (first[2] == 1.1f)
            return "fade";
        if (first[2] == 0.0f && first[0] >= 300.0f)
            return "text";
        // What remains are coloured triangles and the interface, whose first vertex is the
        // window's left edge.
        switch (static_cast<int>(first[0]))
        {
        case ColoredMarker:
            return "coloured";
        case SecondColoredMarker:
            return "second coloured";
        case InterfaceMarker:
            return "interface";
        default:
            return "?";
        }
    }

    Vorn::LitDrawBatch m_ListBatch{16, 4, 0};
    UI::Widget* m_Window = nullptr;
};

TEST_F(DrawOrderTest, AFrameDrawsTheListsTheBatchesTheGizmosThenTheTwoDimensionalPass)
{
    // Queued once for two frames: the second frame shows which parts are emptied by drawing and
    // which are built anew.
    QueueEverything();
    MyApp::DrawFrame(20.0f, false);
    EXPECT_EQ(DrawNames(),
              (std::vector<std::string>{"list", "lit", "coloured", "second lit", "second coloured", "tripod",
                                        "line", "text", "interface", "fade"}));

    // Everything was emptied for the next frame, but the interface that is still there.
    m_Rig.Render().Recorder().ClearLog();
    MyApp::DrawFrame(20.0f, false);
    EXPECT_EQ(DrawNames(), (std::vector<std::string>{"interface", "fade"}));
    // The interface was drawn from quads queued during the frame, and none may be left over to be
    // drawn twice.
    EXPECT_EQ(m_Rig.App().GetGlobals().UIDrawer->GetQuadCount(), 0u);
}

TEST_F(DrawOrderTest, AnInterfaceRefreshDrawsTheGizmosAndTheInterfaceAndKeepsTheSceneForTheNextFrame)
{
    QueueEverything();
    // With true as the second argument the lists and batches are neither drawn nor emptied, while
    // the gizmos are used up.
    MyApp::DrawFrame(0.0f, true);
    EXPECT_EQ(DrawNames(), (std::vector<std::string>{"tripod", "line", "text", "interface", "fade"}));
    EXPECT_EQ(m_Rig.App().GetGlobals().UIDrawer->GetQuadCount(), 0u) << "the interface's queue is reset";

    m_Rig.Render().Recorder().ClearLog();
    MyApp::DrawFrame(20.0f, false);
    // No gizmo was queued again, so their absence here shows that the refresh consumed them.
    EXPECT_EQ(DrawNames(), (std::vector<std::string>{"list", "lit", "coloured", "second lit",
                                                     "second coloured", "interface", "fade"}))
        << "the display lists and the batches waited; the gizmos were dropped";
}

TEST_F(DrawFrameTest, AFrameIsOneScenePresentedWithTheFadeLast)
{
    AddCamera();
    MyApp::FadeOut(Math::Color(1.0f, 0.5f, 0.25f), 1.0f, nullptr, nullptr, true);
    // Half of the one second has passed, so the level is 0.5 when the frame is drawn.
    MyApp::UpdateFade(500.0f);
    MyApp::DrawFrame(20.0f, false);
    EXPECT_EQ(Calls(), "draw ") << "the current state updated the scene for the first camera";
    const auto calls = m_Rig.Render().Calls();
    // The only draw between the start and end of the scene is the overlay, and the clear follows
    // the present, ahead of the next frame's drawing.
    EXPECT_EQ(calls, (std::vector<LoggedCall>{LoggedCall::BeginScene, LoggedCall::DrawPrimitiveUP,
                                              LoggedCall::EndScene, LoggedCall::Present, LoggedCall::Clear}));

    const auto draws = ColoredDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].size(), 6u);
    const float w = static_cast<float>(m_Width);
    const float h = static_cast<float>(m_Height);
    // Two triangles form a rectangle that starts at the top left and is as high as the screen but
    // twice as wide.
    const float corners[6][2] = {{0, 0}, {2 * w, 0}, {0, h}, {0, h}, {2 * w, 0}, {2 * w, h}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(draws[0][i].x, corners[i][0]);
        EXPECT_EQ(draws[0][i].y, corners[i][1]);
        EXPECT_EQ(draws[0][i].z, 1.1f);
        // Level 0.5 and the colour, each channel times 255 with the fraction cut off.
        EXPECT_EQ(draws[0][i].color, 0x7FFF7F3Fu);
    }
    // The 2D pass ended: the renderer's matrices are back.
    EXPECT_FALSE(New3D::DX8RenderManager::Inst()->GetDisableCulling());
}

TEST_F(DrawFrameTest, AnInterfaceRefreshLeavesTheSceneAndTheRates)
{
    // With a camera present a full frame would record a scene update, so the empty record below is
    // due to the refresh alone.
    AddCamera();
    MyApp::DrawFrame(0.0f, true);
    EXPECT_EQ(Calls(), "") << "no scene update";
    const auto calls = m_Rig.Render().Calls();
    EXPECT_EQ(calls, (std::vector<LoggedCall>{LoggedCall::BeginScene, LoggedCall::EndScene,
                                              LoggedCall::Present, LoggedCall::Clear}));
    // Together with the one above this makes 31 refreshes, more than the 21 frames after which a
    // rate would appear.
    for (int frame = 0; frame < 30; ++frame)
        MyApp::DrawFrame(0.0f, true);
    // Starts at -1 so that the 0 expected below must have been written by GetFrameRates.
    float real = -1.0f;
    float busy = -1.0f;
    MyApp::GetFrameRates(&real, &busy);
    EXPECT_EQ(real, 0.0f) << "refreshes are not measured";
    EXPECT_EQ(busy, 0.0f);
}

TEST_F(DrawFrameTest, RatesComeOnTheTwentyFirstFrameAndAZeroTimeCountsAsOneMillisecond)
{
    float real = -1.0f;
    float busy = -1.0f;
    for (int frame = 0; frame < 20; ++frame)
    {
        // The clock moves between the steps and not during them, so the real rate sees 50 ms a
        // frame and the busy rate sees no time at all.
        m_Rig.Clock().Advance(50);
        m_Rig.App().StepFrame(20.0f);
    }
    MyApp::GetFrameRates(&real, &busy);
    EXPECT_EQ(real, 0.0f);
    EXPECT_EQ(busy, 0.0f);
    m_Rig.Clock().Advance(50);
    m_Rig.App().StepFrame(20.0f);
    MyApp::GetFrameRates(&real, &busy);
    // 21 frames over the 20 gaps of 50 ms (and whatever the pacing slept); no time passed while stepping.
    EXPECT_NEAR(real, 21.0f, 0.5f);
    // 20 gaps of 50 ms make 1000 ms, so 21 frames give a real rate of about 21 a second. The busy
    // time of 0 is taken as 1 ms, which gives 21 x 1000 / 1 = 21000.
    EXPECT_EQ(busy, 21000.0f);
    // Either result may be left out by passing null.
    MyApp::GetFrameRates(nullptr, nullptr);
}

// The log is not cleared between the steps, so the single draw at the end also confirms that none
// of the earlier frames drew the overlay.
TEST_F(DrawFrameTest, NothingIsDrawnAtALevelOfAHundredthOfAPercentOrWhenHidden)
{
    MyApp::FadeIn(0.5f, nullptr, nullptr); // level 0.0001
    MyApp::DrawFrame(20.0f, false);
    EXPECT_TRUE(ColoredDraws().empty());
    // The last argument decides whether the overlay shows. FadeIn has no such argument and follows
    // the fade-out before it.
    MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 0.5f, nullptr, nullptr, false);
    MyApp::UpdateFade(400.0f);
    MyApp::DrawFrame(20.0f, false);
    EXPECT_TRUE(ColoredDraws().empty()) << "a hidden fade-out draws nothing";
    MyApp::FadeIn(0.5f, nullptr, nullptr);
    MyApp::UpdateFade(100.0f);
    MyApp::DrawFrame(20.0f, false);
    EXPECT_TRUE(ColoredDraws().empty()) << "the following fade-in stays hidden";
    MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 0.5f, nullptr, nullptr, true);
    MyApp::DrawFrame(20.0f, false);
    EXPECT_EQ(ColoredDraws().size(), 1u);
}

TEST_F(DrawFrameTest, TheFadeMaterialIsLoadedOnce)
{
    New3D::MaterialManager& materials = *New3D::MaterialManager::Inst();
    MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f), 0.5f, nullptr, nullptr, true);
    MyApp::UpdateFade(100.0f);
    // Neither starting nor advancing a fade loads the texture: the name is still unknown, which
    // the manager reports as id 0, until the first frame draws the overlay.
    EXPECT_EQ(materials.GetResourceIdFromName("data/textures/fade"), 0u);
    MyApp::DrawFrame(20.0f, false);
    const System::EntityId fade = materials.GetResourceIdFromName("data/textures/fade");
    ASSERT_NE(fade, 0u);
    System::ResourceInfos infos;
    ASSERT_TRUE(materials.GetResourceInfos(fade, &infos));
    EXPECT_EQ(infos.RefCount, 1u);
    for (int frame = 0; frame < 3; ++frame)
        MyApp::DrawFrame(20.0f, false);
    ASSERT_TRUE(materials.GetResourceInfos(fade, &infos));
    // Still one reference after four drawn frames, so drawing the overlay does not take another
    // one each time.
    EXPECT_EQ(infos.RefCount, 1u);
}

TEST_F(DrawFrameTest, MaterialsGivenBackAreDestroyedAtTheNextFrame)
{
    m_Rig.Data().Write("rock.tga", RenderTest::Tga(2, 2, 0xFF808080, false));
    New3D::MaterialManager& materials = *New3D::MaterialManager::Inst();
    const System::EntityId rock = materials.LoadAndInstanciateBlocking("rock", 0, 0);
    ASSERT_NE(rock, 0u);
    materials.RemoveInstance(rock);
    // Giving back the last instance only marks the material for removal. The id still resolves
    // until the next frame, after which it must no longer be used.
    EXPECT_NE(materials.QueryInlined(rock), nullptr) << "it waits";
    MyApp::DrawFrame(20.0f, false);
    EXPECT_EQ(materials.GetResourceIdFromName("rock"), 0u);
    EXPECT_EQ(materials.QueryInlined(rock), nullptr) << "its id is stale";
}

TEST_F(DrawFrameTest, TheTwoDimensionalPassMapsPixelsFromTheTopLeft)
{
    Math::Mat4 savedProjection;
    Math::Mat4 savedView;
    // A perspective matrix differs from the pass's own projection, so a missing restore would show
    // in the last comparison.
    const Math::Mat4 sceneProjection = Math::Mat4::MakeProj(1.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    New3D::DX8RenderManager::Inst()->SetProjectionTransform(sceneProjection);
    // Hands the current projection and view to the caller, who has to keep them for the call that
    // ends the pass.
    MyApp::Begin2D(savedProjection, savedView);
    EXPECT_EQ(std::memcmp(&savedProjection, &sceneProjection, sizeof sceneProjection), 0);
    EXPECT_TRUE(New3D::DX8RenderManager::Inst()->GetDisableCulling());
    const Math::Mat4& ortho = New3D::DX8RenderManager::Inst()->GetProjectionTransform();
    const Math::Vec4 topLeft = Math::Vec4(0.0f, 0.0f, 0.0f, 1.0f) * ortho;
    // The far corner is the last pixel and not the size: at a width of 640, x = 639 maps to 1. The
    // y axis is flipped, so the bottom row maps to -1.
    const Math::Vec4 bottomRight =
        Math::Vec4(static_cast<float>(m_Width) - 1.0f, static_cast<float>(m_Height) - 1.0f, 0.0f, 1.0f) *
        ortho;
    EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
    // Ends the pass as well as drawing the fade: it puts back the matrices it is given, and the
    // projection must match the saved one byte for byte.
    MyApp::DrawFadeOverlay(savedProjection, savedView);
    EXPECT_EQ(std::memcmp(&New3D::DX8RenderManager::Inst()->GetProjectionTransform(), &sceneProjection,
                          sizeof sceneProjection),
              0);
}

} // namespace
