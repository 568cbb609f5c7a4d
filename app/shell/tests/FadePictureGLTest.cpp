// A frame drawn through the OpenGL device at half fade over a clear colour, read back from the frame's
// screenshot. It needs an X server (Xvfb in CI): without one it is skipped, unless the test command
// promised a screen (VORN_REQUIRE_SCREEN=1), when it fails.
#include "New3D/DX8RenderManager.h"
#include "System/FileAccessor.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/Screen.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/MyApp.h"
#include "d3d8/Backend.h"
#include "support/PngPicture.h"
#include "support/RenderRig.h"
#include "support/StartUpTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace
{

// The GL library loads Mesa's software driver for the window and unloads it when the display closes,
// long before the leak check runs at exit: the blocks its globals held would then be reported, from
// frames of no module, that no suppression could name. Loaded here first and never unloaded, the driver
// keeps them reachable, and libX11's own lost blocks keep their module's name (cmake/lsan.supp). Where
// the driver lies elsewhere this does nothing.
const bool g_DriverKept = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);

TEST(FadePictureGL, HalfAFadeToRedOverBlueIsPurple)
{
    if (!std::getenv("DISPLAY"))
    {
        if (TestSupport::IsScreenPromised())
            FAIL() << "no X server, but VORN_REQUIRE_SCREEN=1 promised a screen";
        GTEST_SKIP() << "the OpenGL device needs an X server (Xvfb)";
    }
    TestSupport::ScratchFolder data;
    TestSupport::ScratchFolder output;
    // The fade material blends a white texture by the vertices' alpha.
    data.WriteFile("data/textures/white.tga", RenderTest::Tga(2, 2, 0xFFFFFFFF, true));
    data.WriteFile("data/textures/fade.mat",
                   "<MATERIAL><PASS><MAP>data/textures/white</MAP><ALPHABLENDENABLE>on</ALPHABLENDENABLE>"
                   "<SOURCEOP>srcalpha</SOURCEOP><DESTOP>invsrcalpha</DESTOP><LIGHTDISABLE>on</LIGHTDISABLE>"
                   "<ZDISABLE>on</ZDISABLE><CULLTYPE>none</CULLTYPE></PASS></MATERIAL>");
    System::FileAccessor::CreateInst().Mount("~", data.Path(), System::FileAccessor::Read);
    D3D8::SelectBackend(D3D8::Backend::OpenGL);

    const std::string picture = output.Path() + "/fade.png";
    New3D::DisplayInfo info;
    {
        ShellTest::ManagersOnlyApp app("Glimmerdale ", 640, 480, 0, &info, nullptr);
        // The first frame's present clears the back buffer to the clear colour; the second is the picture.
        app.SetFrameLimit(2);
        app.SetFixedFrameTime(20.0f);
        MyApp::SetScreenshotPath(System::TString(picture));
        MyApp::SetStep(20.0f);
        MyApp::SetReferenceStep(20.0f);
        // The engine's display, as engine initialisation opens it. Xvfb now and then resets a new
        // connection; a few tries ride over it.
        bool started = false;
        bool opened = false;
        for (int attempt = 0; attempt < 5 && !opened; ++attempt)
        {
            started = started || app.Init();
            opened = started && New3D::DX8RenderManager::Inst()->InitDisplay(D3D8::MainWindowToken(), &info);
        }
        if (!opened)
        {
            app.Quit();
            System::FileAccessor::DestroyInst();
            D3D8::SelectBackend(D3D8::Backend::Recording);
            if (TestSupport::IsScreenPromised())
                FAIL() << "no OpenGL display opened, but VORN_REQUIRE_SCREEN=1 promised a screen";
            GTEST_SKIP() << "no OpenGL display can be opened";
        }
        // The user settings' quality 0, as engine initialisation applies it: anti-aliasing off.
        Vorn::GlobalInfo::RegClass();
        std::unique_ptr<Vorn::GlobalInfo> settings(static_cast<Vorn::GlobalInfo*>(Vorn::GlobalInfo::Inst()));
        settings->SetScreenWidth(800);
        settings->SetScreenHeight(600);
        settings->ApplyGraphicQuality(0);
        New3D::DX8RenderManager::Inst()->SetClearColor(Math::Color(0.0f, 0.0f, 1.0f, 1.0f));
        // A fade so slow that the frames' own steps leave it at half.
        MyApp::FadeOut(Math::Color(1.0f, 0.0f, 0.0f), 1000.0f, nullptr, nullptr, true);
        MyApp::UpdateFade(500000.0f);
        app.Run();
        app.Quit();
    }
    System::FileAccessor::DestroyInst();
    D3D8::SelectBackend(D3D8::Backend::Recording);

    const ShellTest::PngPicture shot = ShellTest::ReadPng(picture);
    ASSERT_FALSE(shot.Pixels.empty()) << "the last frame's screenshot";
    const unsigned width = shot.Width;
    const unsigned height = shot.Height;
    for (const auto& point :
         {std::pair<unsigned, unsigned>{0, 0}, {width / 2, height / 2}, {width - 1, height - 1}})
    {
        const std::uint32_t pixel = shot.At(point.first, point.second);
        SCOPED_TRACE(testing::Message() << point.first << "," << point.second);
        EXPECT_NEAR(int(pixel >> 16), 127, 3) << "red";
        EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0, 3) << "green";
        EXPECT_NEAR(int(pixel & 0xFF), 128, 3) << "blue";
    }
}

} // namespace
