#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Math/Vec4.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DXDefaultVertices.h"
#include "New3D/MaterialManager.h"
#include "Vorn/MyApp.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using D3D8::LoggedCall;
using ShellTest::Calls;

class DrawFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A white fade texture: the overlay takes the colour of its vertices.
        m_Rig.Data().Write("data/textures/fade.tga", RenderTest::Tga(2, 2, 0xFFFFFFFF, true));
        m_Rig.Render().Recorder().ClearLog();
        New3D::DX8RenderManager::Inst()->GetDisplayDim(&m_Width, &m_Height);
    }

    // The vertices of the logged draws of coloured vertices.
    std::vector<std::vector<New3D::DXDefaultVertices::Colored>> ColoredDraws()
    {
        std::vector<std::vector<New3D::DXDefaultVertices::Colored>> draws;
        for (const D3D8::LoggedEntry* entry : m_Rig.Render().Draws())
        {
            if (entry->stride != sizeof(New3D::DXDefaultVertices::Colored))
                continue;
            std::vector<New3D::DXDefaultVertices::Colored> vertices(entry->vertices.size() / entry->stride);
            std::memcpy(vertices.data(), entry->vertices.data(), vertices.size() * entry->stride);
            draws.push_back(vertices);
        }
        return draws;
    }

    void AddCamera()
    {
        auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
        camera->SetId(900);
        Entities::EntitiesManager::Inst().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
        Entities::EntitiesManager::Inst().Flush();
    }

    ShellTest::ShellRig m_Rig;
    unsigned m_Width = 0;
    unsigned m_Height = 0;
};

TEST_F(DrawFrameTest, AFrameIsOneScenePresentedWithTheFadeLast)
{
    AddCamera();
    MyApp::FadeOut(Math::Color(1.0f, 0.5f, 0.25f), 1.0f, nullptr, nullptr, true);
    MyApp::UpdateFade(500.0f);
    MyApp::DrawFrame(20.0f, false);
    EXPECT_EQ(Calls(), "draw ") << "the current state updated the scene for the first camera";
    const auto calls = m_Rig.Render().Calls();
    EXPECT_EQ(calls, (std::vector<LoggedCall>{LoggedCall::BeginScene, LoggedCall::DrawPrimitiveUP,
                                              LoggedCall::EndScene, LoggedCall::Present, LoggedCall::Clear}));

    const auto draws = ColoredDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].size(), 6u);
    const float w = static_cast<float>(m_Width);
    const float h = static_cast<float>(m_Height);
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
    AddCamera();
    MyApp::DrawFrame(0.0f, true);
    EXPECT_EQ(Calls(), "") << "no scene update";
    const auto calls = m_Rig.Render().Calls();
    EXPECT_EQ(calls, (std::vector<LoggedCall>{LoggedCall::BeginScene, LoggedCall::EndScene,
                                              LoggedCall::Present, LoggedCall::Clear}));
    for (int frame = 0; frame < 30; ++frame)
        MyApp::DrawFrame(0.0f, true);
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
    EXPECT_EQ(busy, 21000.0f);
    MyApp::GetFrameRates(nullptr, nullptr);
}

TEST_F(DrawFrameTest, NothingIsDrawnAtALevelOfAHundredthOfAPercentOrWhenHidden)
{
    MyApp::FadeIn(0.5f, nullptr, nullptr); // level 0.0001
    MyApp::DrawFrame(20.0f, false);
    EXPECT_TRUE(ColoredDraws().empty());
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
    EXPECT_EQ(infos.RefCount, 1u);
}

TEST_F(DrawFrameTest, MaterialsGivenBackAreDestroyedAtTheNextFrame)
{
    m_Rig.Data().Write("rock.tga", RenderTest::Tga(2, 2, 0xFF808080, false));
    New3D::MaterialManager& materials = *New3D::MaterialManager::Inst();
    const System::EntityId rock = materials.LoadAndInstanciateBlocking("rock", 0, 0);
    ASSERT_NE(rock, 0u);
    materials.RemoveInstance(rock);
    EXPECT_NE(materials.QueryInlined(rock), nullptr) << "it waits";
    MyApp::DrawFrame(20.0f, false);
    EXPECT_EQ(materials.GetResourceIdFromName("rock"), 0u);
    EXPECT_EQ(materials.QueryInlined(rock), nullptr) << "its id is stale";
}

TEST_F(DrawFrameTest, TheTwoDimensionalPassMapsPixelsFromTheTopLeft)
{
    Math::Mat4 savedProjection;
    Math::Mat4 savedView;
    const Math::Mat4 sceneProjection = Math::Mat4::MakeProj(1.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    New3D::DX8RenderManager::Inst()->SetProjectionTransform(sceneProjection);
    MyApp::Begin2D(savedProjection, savedView);
    EXPECT_EQ(std::memcmp(&savedProjection, &sceneProjection, sizeof sceneProjection), 0);
    EXPECT_TRUE(New3D::DX8RenderManager::Inst()->GetDisableCulling());
    const Math::Mat4& ortho = New3D::DX8RenderManager::Inst()->GetProjectionTransform();
    const Math::Vec4 topLeft = Math::Vec4(0.0f, 0.0f, 0.0f, 1.0f) * ortho;
    const Math::Vec4 bottomRight =
        Math::Vec4(static_cast<float>(m_Width) - 1.0f, static_cast<float>(m_Height) - 1.0f, 0.0f, 1.0f) *
        ortho;
    EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
    MyApp::DrawFadeOverlay(savedProjection, savedView);
    EXPECT_EQ(std::memcmp(&New3D::DX8RenderManager::Inst()->GetProjectionTransform(), &sceneProjection,
                          sizeof sceneProjection),
              0);
}

} // namespace
