// A 3D window draws its display list in its rectangle, after the main scene, with its own camera; it fills
// that list from its entity each frame and updates an entity no manager knows.
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "UI/Window3D.h"
#include "support/UIRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

const char* const kView = "<Layout><Class classname=\"Window3D\"><Name> Speaker </Name>"
                          "<Position> (0.5,0.25) </Position><Size> (0.25,0.5) </Size></Class></Layout>";

// What the render manager held when the window's list drew its element.
struct SeenView
{
    Math::Vec2 origin, size;
    Math::Mat4 view;
};
std::vector<SeenView> g_Seen;

class Marker : public New3D::IDisplayListElement
{
public:
    void Reset() override {}
    System::EntityId GetMaterial() const override { return 0; }
};

void Record(New3D::IDisplayListElement*, void*)
{
    SeenView seen;
    New3D::DX8RenderManager::Inst()->GetViewport(seen.origin, seen.size);
    seen.view = New3D::DX8RenderManager::Inst()->GetViewTransform();
    g_Seen.push_back(seen);
}

// An entity that, in its camera pass, puts a marker into the camera's list and notes the camera.
class Speaker : public Entities::SceneEntity
{
public:
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override
    {
        SceneEntity::CameraUpdate(camera, flags);
        CameraPosition = camera.GetWorldPosition();
        CameraFOV = camera.GetFOV();
        CameraNear = camera.GetZMin();
        CameraFar = camera.GetZMax();
        if (New3D::DX8DisplayList* list =
                New3D::DX8DisplayManager::Inst()->GetDisplayList(camera.GetDisplayList()))
            list->AddToLayer(New3D::DX8DisplayList::Layer0, &Mark, Record, nullptr, New3D::ShadowNone, true,
                             false);
        ++Passes;
    }
    void Update(float dt) override { Updated.push_back(dt); }

    Marker Mark;
    Math::Vec3 CameraPosition;
    float CameraFOV = 0.0f, CameraNear = 0.0f, CameraFar = 0.0f;
    int Passes = 0;
    std::vector<float> Updated;
};

class Window3DTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.IsReady());
        m_Display = New3D::DX8DisplayManager::CreateInst();
        // The camera pass asks it which rendering layers are shown.
        Entities::EntitiesManager::CreateInst();
        Entities::SceneEntity::RegClass();
        m_Window = dynamic_cast<UI::Window3D*>(m_Rig.LoadLayout("view.layout", kView));
        ASSERT_NE(m_Window, nullptr);
        g_Seen.clear();
    }

    // The interface queued, then the display lists drawn as the frame draws them.
    void Frame()
    {
        m_Rig.Fonts().Renderer().StartFrame();
        m_Rig.UI().Draw();
        m_Display->Draw();
        m_Rig.Fonts().Renderer().EndFrame();
        m_Rig.Drawer().Reset();
        m_Display->Clear();
    }

    UITest::UIRig m_Rig;
    New3D::DX8DisplayManager* m_Display = nullptr;
    UI::Window3D* m_Window = nullptr;
    Marker m_Marker;
};

} // namespace

TEST_F(Window3DTest, DrawsItsListInItsRectangleFromTheViewEntity)
{
    const System::EntityId handle = m_Display->CreateDisplayList();
    m_Window->Init3DScene(handle);
    m_Window->ViewEntity().SetPosition(Math::Vec3(0.0f, 0.0f, -5.0f));
    Speaker speaker;
    m_Window->SetEntity(&speaker);
    New3D::DX8RenderManager& renderer = m_Rig.Fonts().Renderer();
    const Math::Mat4 sceneView = renderer.GetViewTransform();
    Frame();

    ASSERT_EQ(g_Seen.size(), 1u);
    EXPECT_FLOAT_EQ(g_Seen[0].origin.x, 0.5f);
    EXPECT_FLOAT_EQ(g_Seen[0].origin.y, 0.25f);
    EXPECT_FLOAT_EQ(g_Seen[0].size.x, 0.25f);
    EXPECT_FLOAT_EQ(g_Seen[0].size.y, 0.5f);
    // The camera sits at the view entity: the world origin lies 5 ahead of it.
    EXPECT_FLOAT_EQ(g_Seen[0].view.GetPosition().z, 5.0f);
    // The main scene's viewport and camera are back.
    Math::Vec2 origin, size;
    renderer.GetViewport(origin, size);
    EXPECT_EQ(origin, Math::Vec2(0.0f, 0.0f));
    EXPECT_EQ(size, Math::Vec2(1.0f, 1.0f));
    EXPECT_EQ(std::memcmp(&renderer.GetViewTransform(), &sceneView, sizeof(sceneView)), 0);
}

TEST_F(Window3DTest, AHandleThatResolvesToNoListDrawsNothing)
{
    const System::EntityId handle = m_Display->CreateDisplayList();
    m_Display->GetDisplayList(handle)->AddToLayer(New3D::DX8DisplayList::Layer0, &m_Marker, Record, nullptr,
                                                  New3D::ShadowNone, true, false);
    for (System::EntityId forged : {System::EntityId(0), handle + (1u << 20)})
    {
        m_Window->Init3DScene(forged);
        Frame();
        EXPECT_TRUE(g_Seen.empty()) << forged;
    }
}

TEST_F(Window3DTest, DrawsItsEntityIntoItsListFromTheViewEntityEachFrameAndStepsIt)
{
    const System::EntityId handle = m_Display->CreateDisplayList();
    m_Window->Init3DScene(handle);
    m_Window->ViewEntity().SetPosition(Math::Vec3(0.0f, 0.0f, 5.0f));
    ASSERT_TRUE(m_Rig.UI().IsInTree(m_Window));
    Speaker speaker;
    m_Window->SetEntity(&speaker);
    EXPECT_EQ(m_Window->GetEntity(), &speaker);

    for (int frame = 0; frame < 2; ++frame)
    {
        Frame();
        // Drawn once a frame: the list was emptied before the entity filled it again.
        ASSERT_EQ(g_Seen.size(), static_cast<std::size_t>(frame + 1));
        EXPECT_FLOAT_EQ(g_Seen.back().view.GetPosition().z, -5.0f);
    }
    EXPECT_EQ(speaker.Passes, 2);
    EXPECT_EQ(speaker.CameraPosition, Math::Vec3(0.0f, 0.0f, 5.0f));
    EXPECT_FLOAT_EQ(speaker.CameraFOV, UI::Window3D::FieldOfView);
    EXPECT_FLOAT_EQ(speaker.CameraNear, UI::Window3D::NearDistance);
    EXPECT_FLOAT_EQ(speaker.CameraFar, UI::Window3D::FarDistance);

    m_Rig.Step({}, 20.0f);
    m_Rig.Step({}, 16.0f);
    EXPECT_EQ(speaker.Updated, (std::vector<float>{20.0f, 16.0f}));

    // Cleared by its owner, it is neither drawn nor stepped.
    m_Window->SetEntity(nullptr);
    g_Seen.clear();
    Frame();
    m_Rig.Step({}, 20.0f);
    EXPECT_TRUE(g_Seen.empty());
    EXPECT_EQ(speaker.Updated.size(), 2u);
}
