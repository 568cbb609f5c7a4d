// The splash drawn through the OpenGL device on a 1280 x 720 display, read back from the back buffer it was
// presented from. It needs an X server (Xvfb in CI): without one it is skipped, unless the test command
// promised a screen (VORN_REQUIRE_SCREEN=1), when it fails.
#include "New3D/DX8RenderManager.h"
#include "System/FileAccessor.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/Screen.h"
#include "Vorn/MyApp.h"
#include "d3d8/Backend.h"
#include "support/Screenshot.h"
#include "support/StartUpTree.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

TEST(SplashPictureGL, TheLogoFillsTheMiddleThreeQuartersBetweenWhiteBands)
{
    if (!std::getenv("DISPLAY"))
    {
        if (TestSupport::IsScreenPromised())
            FAIL() << "no X server, but VORN_REQUIRE_SCREEN=1 promised a screen";
        GTEST_SKIP() << "the OpenGL device needs an X server (Xvfb)";
    }
    TestSupport::ScratchFolder data;
    TestSupport::ScratchFolder output;
    const std::vector<BYTE> logo =
        D3D8Test::Png(4, 3, std::vector<D3D8Test::Rgba>(12, D3D8Test::Rgba{200, 30, 40, 255}), false);
    data.WriteFile("database/editor_logo.png", std::string(logo.begin(), logo.end()));
    System::FileAccessor::CreateInst().Mount("~", data.Path(), System::FileAccessor::Read);
    D3D8::SelectBackend(D3D8::Backend::OpenGL);

    New3D::DisplayInfo info;
    info.Width = 1280;
    info.Height = 720;
    D3D8Test::Screenshot picture;
    bool opened = false;
    {
        ShellTest::ManagersOnlyApp app("Glimmerdale ", 1280, 720, 0, &info, nullptr);
        // Xvfb now and then resets a new connection; a few tries ride over it.
        bool started = false;
        for (int attempt = 0; attempt < 5 && !opened; ++attempt)
        {
            started = started || app.Init();
            opened = started && New3D::DX8RenderManager::Inst()->InitDisplay(D3D8::MainWindowToken(), &info);
        }
        // The screen's modes may all be 4:3: the window is then resized to 1280 x 720, as a player would.
        New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
        opened = opened && renderer->ResizeDisplay(1280, 720, false);
        if (opened)
        {
            MyApp::ShowSplash();
            opened = picture.Take(renderer->GetDirect3DDevice(), output.Path() + "/splash.png");
        }
        app.Quit();
    }
    System::FileAccessor::DestroyInst();
    D3D8::SelectBackend(D3D8::Backend::Recording);
    if (!opened)
    {
        if (TestSupport::IsScreenPromised())
            FAIL() << "no OpenGL display opened, but VORN_REQUIRE_SCREEN=1 promised a screen";
        GTEST_SKIP() << "no OpenGL display can be opened";
    }

    const UINT width = picture.Width();
    const UINT height = picture.Height();
    ASSERT_EQ(width, 1280u);
    ASSERT_EQ(height, 720u);
    // r = 0.75: white from 0 to 160 and from 1120 on.
    const UINT bandEnd = width / 8;
    const struct
    {
        UINT x;
        bool logo;
    } columns[] = {{2, false},        {bandEnd - 4, false},        {bandEnd + 4, true},
                   {width / 2, true}, {width - bandEnd - 5, true}, {width - bandEnd + 3, false},
                   {width - 3, false}};
    for (const auto& column : columns)
    {
        for (UINT y : {UINT(2), height / 2, height - 3})
        {
            SCOPED_TRACE(testing::Message() << column.x << "," << y);
            const D3D8Test::Rgb pixel = picture.At(column.x, y);
            if (column.logo)
            {
                EXPECT_NEAR(pixel.r, 200, 3);
                EXPECT_NEAR(pixel.g, 30, 3);
                EXPECT_NEAR(pixel.b, 40, 3);
            }
            else
            {
                EXPECT_EQ(pixel.r, 255);
                EXPECT_EQ(pixel.g, 255);
                EXPECT_EQ(pixel.b, 255);
            }
        }
    }
}

} // namespace
