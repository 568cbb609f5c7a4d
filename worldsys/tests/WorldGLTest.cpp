// A written world drawn on the OpenGL device: what the camera cell's visibility hides, what an
// occluder hides and what lies off the frustum stays unseen, the rest shows, in its vertex colours.
// Needs an X server (Xvfb in CI): without one the test is skipped, unless the test command promised a
// screen (VORN_REQUIRE_SCREEN=1), when it fails.
#include "Engine/WorldContainer.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshManager.h"
#include "New3D/TextureManager.h"
#include "System/ManagersManager.h"
#include "System/MemoryAllocator.h"
#include "System/RefCountedMemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/Screen.h"
#include "WorldWriter/WorldWriter.h"
#include "d3d8/Backend.h"
#include "d3d8/d3dx8.h"
#include "support/RenderRig.h"
#include "support/Screenshot.h"
#include "support/WorldRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using WorldTest::InstanceAt;

using D3D8Test::Rgb;

const Rgb kClear{0, 0, 0};
const Rgb kHigh{255, 0, 0};
const Rgb kLow{0, 255, 0};

// A box level drawn in its vertex colour alone: the normals stay in the vertices but are not read.
MeshWriter::LevelDesc FlatBox(float half, std::uint32_t argb)
{
    MeshWriter::LevelDesc level = WorldWriter::BoxLevel({half, half, half}, argb);
    level.subMeshes[0].vertices.elements = {New3D::VertexElement{0, 0, 2, 0, New3D::VertexUsagePosition, 0},
                                            New3D::VertexElement{0, 24, 2, 0, New3D::VertexUsageColor, 0}};
    return level;
}

class WorldGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        D3D8::SelectBackend(D3D8::Backend::OpenGL);
        m_Renderer = New3D::DX8RenderManager::CreateInst();
        New3D::DisplayInfo info;
        bool opened = false;
        // Xvfb now and then resets a new connection; a few tries ride over it.
        for (int attempt = 0; std::getenv("DISPLAY") && attempt < 5 && !opened; ++attempt)
            opened = m_Renderer->InitDisplay(D3D8::MainWindowToken(), &info);
        if (!opened)
        {
            if (TestSupport::IsScreenPromised())
                FAIL() << "no OpenGL display can be opened, but VORN_REQUIRE_SCREEN=1 promised a screen";
            GTEST_SKIP() << "no OpenGL display can be opened: the OpenGL device needs an X server (Xvfb)";
        }
        m_Data.Write("unlit.mat", "<MATERIAL><PASS><CULLTYPE>none</CULLTYPE></PASS></MATERIAL>");
        New3D::TextureManager::CreateInst();
        New3D::MaterialManager::CreateInst();
        New3D::MaterialManager::Inst()->LoadDefaultMaterial("unlit");
        New3D::MeshManager::CreateInst();
        New3D::DX8DisplayManager::CreateInst();
        m_World = &Engine::WorldContainer::CreateInst();
        m_Renderer->SetClearColor(Math::Color(0, 0, 0, 1));
        m_Renderer->GetDisplayDim(&m_Width, &m_Height);
        PlaceCamera();
    }

    void TearDown() override
    {
        System::ManagersManager::Inst().Finalize();
        D3D8::SelectBackend(D3D8::Backend::Recording);
    }

    // At (15, 0, -40) looking along +z: it sees the x-y plane from behind, +x on its left.
    void PlaceCamera()
    {
        const Math::Vec3 eye(15, 0, -40);
        const float aspect = static_cast<float>(m_Width) / static_cast<float>(m_Height);
        m_View =
            Math::Mat4::MakeLookat(eye + Math::Vec3(0, 0, 1), eye, Math::Vec3(0, 1, 0)).InversedRotTrans();
        m_Renderer->SetViewTransform(m_View);
        m_Projection = Math::Mat4::MakeProj(1.0472f, aspect, 1.0f, 500.0f);
        m_Renderer->SetProjectionTransform(m_Projection);
        m_Renderer->SetViewOrg(eye);
        m_Renderer->SetViewDir(Math::Vec3(0, 0, 1));
        m_Renderer->UpdateFrustum(0.0f, 0.0f, 1.0f, 500.0f);
    }

    void Load(const std::vector<std::uint8_t>& bytes)
    {
        System::MemoryAllocator& large =
            System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks);
        void* block = large.Allocate(bytes.size(), 32);
        std::memcpy(block, bytes.data(), bytes.size());
        auto* stream = new System::RefCountedMemoryStream(block, bytes.size(), large, false);
        m_World->LoadFrom(stream);
        stream->Release();
    }

    // One frame of the world from the camera cell, read back.
    void DrawFrame(int cameraCell)
    {
        ASSERT_TRUE(m_Renderer->StartFrame());
        ASSERT_TRUE(m_Renderer->ClearBackBuffer(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
        m_World->Draw(cameraCell, 0);
        New3D::DX8DisplayManager::Inst()->Draw();
        New3D::DX8DisplayManager::Inst()->Clear();
        m_Renderer->EndFrame();
        const std::string path = testing::TempDir() + "worldsys_gl_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        ASSERT_TRUE(m_Shot.Take(m_Renderer->GetDirect3DDevice(), path));
    }

    // The pixel where the world point lands.
    void ExpectAt(const Math::Vec3& point, Rgb expected, const char* what)
    {
        const Math::Vec4 clip = Math::Vec4(point, 1.0f) * m_View * m_Projection;
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        const auto px = static_cast<unsigned>((x + 1.0f) * 0.5f * static_cast<float>(m_Width));
        const auto py = static_cast<unsigned>((1.0f - y) * 0.5f * static_cast<float>(m_Height));
        ASSERT_LT(px, m_Width) << what;
        ASSERT_LT(py, m_Height) << what;
        const Rgb got = m_Shot.At(px, py);
        EXPECT_NEAR(got.r, expected.r, 4) << what;
        EXPECT_NEAR(got.g, expected.g, 4) << what;
        EXPECT_NEAR(got.b, expected.b, 4) << what;
    }

    TestSupport::LogCapture m_Log;
    RenderTest::DataFolder m_Data;
    New3D::DX8RenderManager* m_Renderer = nullptr;
    Engine::WorldContainer* m_World = nullptr;
    Math::Mat4 m_View;
    Math::Mat4 m_Projection;
    unsigned m_Width = 0, m_Height = 0;
    D3D8Test::Screenshot m_Shot;
};

// Leaf 1 (the camera cell) sees itself and leaf 3 at high detail, leaf 4 at low detail, not leaf 2;
// a wall in leaf 1 at z = 20 hides the box far behind it in leaf 3.
TEST_F(WorldGLTest, WhatVisibilityOcclusionAndTheFrustumHideStaysUnseen)
{
    WorldWriter::WorldDesc world = WorldTest::RowWorld(4);
    world.models[0].lods = {FlatBox(1.5f, 0xFFFF0000u), FlatBox(1.5f, 0xFF00FF00u)};
    const Math::Vec3 shown(5, 0, 20), hiddenByVisibility(15, 0, 20), behindWall(25, 0, 60),
        lowDetail(35, 4, 90), offFrustum(5, 0, -60);
    world.cells[1].instances = {InstanceAt(shown, 0, 1.5f), InstanceAt(offFrustum, 0, 1.5f)};
    world.cells[2].instances = {InstanceAt(hiddenByVisibility, 0, 1.5f)};
    world.cells[3].instances = {InstanceAt(behindWall, 0, 1.5f)};
    world.cells[4].instances = {InstanceAt(lowDetail, 0, 1.5f)};
    world.cells[1].visibility = WorldTest::Visibility({2, 2, 0, 2, 1});
    WorldWriter::OccluderDesc wall;
    // On the line from the eye to the far box: x = 15 + 10 × 60 / 100.
    wall.box.Center = wall.center = Math::Vec3(21, 0, 20);
    wall.box.HalfExtents = {3, 3, 0.1f};
    wall.area = 36;
    world.occluders = {wall};
    world.cells[1].occluders = {0};
    Load(WorldWriter::WriteWorld(world));
    ASSERT_FALSE(m_World->IsEmpty()) << m_Log.Text();

    DrawFrame(1);
    ExpectAt(shown, kHigh, "shown");
    ExpectAt(hiddenByVisibility, kClear, "hidden by visibility");
    ExpectAt(behindWall, kClear, "behind the wall");
    ExpectAt(lowDetail, kLow, "low detail");
    EXPECT_EQ(m_World->GetOcclusionVolumeCount(), 1u);

    // Without the tests they hide, the hidden boxes show: the one out of the camera cell's visibility
    // fades in from its load state, done five frames on.
    for (int frame = 0; frame < 5; ++frame)
        m_World->Update(0.0f);
    m_World->SetNoPVS(true);
    m_World->SetNoOcclusion(true);
    DrawFrame(1);
    ExpectAt(hiddenByVisibility, kHigh, "hidden by visibility, without it");
    ExpectAt(behindWall, kHigh, "behind the wall, without occlusion");
    ExpectAt(shown, kHigh, "shown");
}

} // namespace
