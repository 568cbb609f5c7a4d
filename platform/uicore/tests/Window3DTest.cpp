// A 3D window draws its display list in its rectangle, after the main scene, with its own camera.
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

class Window3DTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.IsReady());
        m_Display = New3D::DX8DisplayManager::CreateInst();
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
    m_Display->GetDisplayList(handle)->AddToLayer(New3D::DX8DisplayList::Layer0, &m_Marker, Record, nullptr,
                                                  New3D::ShadowNone, true, false);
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
