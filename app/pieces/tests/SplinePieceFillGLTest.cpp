/*
 * Renders a closed spline's fill through the OpenGL device and checks pixels of the result. The
 * frame is saved as a PNG, read back into a lockable texture and sampled at points inside and
 * outside the outline. Where no display opens, the test skips, or fails if a screen was promised.
 * That path and the normal end both finalize the managers and select the Recording backend again,
 * because this state is shared by the whole process.
 */
#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialManager.h"
#include "New3D/TextureManager.h"
#include "System/ManagersManager.h"
#include "TestSupport/Screen.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePieceFill.h"
#include "d3d8/Backend.h"
#include "d3d8/d3dx8.h"
#include "support/RenderRig.h"
#include "support/SplineShapes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// The fill of a closed circle of radius 20 drawn through the OpenGL device, scaled into clip space
// (view and projection stay the identity): the fill's colour inside the outline, the clear colour outside.
TEST(SplinePieceFillGLTest, AClosedSplineIsFilledInsideItsOutlineOnly)
{
    // The backend is chosen before the renderer opens its display, so that the display is opened
    // on the OpenGL device.
    D3D8::SelectBackend(D3D8::Backend::OpenGL);
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::CreateInst();
    New3D::DisplayInfo info;
    bool opened = false;
    // Xvfb now and then resets a new connection; a few tries ride over it.
    for (int attempt = 0; std::getenv("DISPLAY") && attempt < 5 && !opened; ++attempt)
        opened = renderer->InitDisplay(D3D8::MainWindowToken(), &info);
    if (!opened)
    {
        System::ManagersManager::Inst().Finalize();
        D3D8::SelectBackend(D3D8::Backend::Recording);
        if (TestSupport::IsScreenPromised())
            FAIL() << "no OpenGL display can be opened, but VORN_REQUIRE_SCREEN=1 promised a screen";
        GTEST_SKIP() << "no OpenGL display can be opened: the OpenGL device needs an X server (Xvfb)";
    }
    RenderTest::DataFolder data;
    // Culling is off, so the fill shows whichever way its triangles face.
    data.Write("unlit.mat", "<MATERIAL><PASS><CULLTYPE>none</CULLTYPE></PASS></MATERIAL>");
    New3D::TextureManager::CreateInst();
    New3D::MaterialManager::CreateInst();
    New3D::MaterialManager::Inst()->LoadDefaultMaterial("unlit");
    renderer->SetClearColor(Math::Color(0, 0, 0, 1));
    unsigned width = 0;
    unsigned height = 0;
    renderer->GetDisplayDim(&width, &height);

    Vorn::Spline spline;
    PieceTest::ShapeSpline(spline, PieceTest::CirclePoints(8, 20.0f), true);
    Vorn::SplineFillOptions options;
    options.Depth = 1.0f;
    auto fill = Vorn::BuildSplineFill(spline.Curve, options);
    Math::Mat4 toClip = Math::Mat4::GetScaleMat(Math::Vec3(0.02f, 0.02f, 0.02f));
    fill->SetTransform(toClip);

    ASSERT_TRUE(renderer->StartFrame());
    ASSERT_TRUE(renderer->ClearBackBuffer(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    fill->Render();
    renderer->EndFrame();

    IDirect3DDevice8* device = renderer->GetDirect3DDevice();
    const std::string path = testing::TempDir() + "pieces_gl_spline_fill.png";
    ASSERT_TRUE(D3D8::SaveScreenshot(device, path.c_str()));
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    IDirect3DTexture8* shot = nullptr;
    // A fixed 32-bit format in system memory lets the lock below read four bytes per pixel,
    // whatever format the file has.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &shot),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    shot->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    // The pixel at a clip-space point, without its alpha.
    auto at = [&](float x, float y)
    {
        // Clip x from -1 to 1 maps to 0 to width, so 0.3 falls at 0.65 of the width; y is flipped
        // because rows count downwards. Points must stay below x = 1 and above y = -1, or the
        // index runs one past the image.
        const unsigned px = static_cast<unsigned>((x + 1.0f) * 0.5f * width);
        const unsigned py = static_cast<unsigned>((1.0f - y) * 0.5f * height);
        DWORD pixel = 0;
        // Rows are Pitch bytes apart, which may be more than width * 4.
        std::memcpy(&pixel, static_cast<BYTE*>(locked.pBits) + py * locked.Pitch + px * 4, 4);
        return pixel & 0xFFFFFFu;
    };
    // The outline lies one unit outside the circle: 0.42 in clip space.
    for (const auto& inside : {std::pair{0.0f, 0.0f}, std::pair{0.3f, 0.0f}, std::pair{-0.2f, -0.25f}})
        EXPECT_NE(at(inside.first, inside.second), 0u)
            << "filled at " << inside.first << ", " << inside.second;
    // These points lie 0.6, about 0.71 and about 1.27 from the centre, all beyond 0.42; the inside
    // points reach no further than about 0.32.
    for (const auto& outside : {std::pair{0.6f, 0.0f}, std::pair{-0.5f, 0.5f}, std::pair{0.9f, -0.9f}})
        EXPECT_EQ(at(outside.first, outside.second), 0u)
            << "clear at " << outside.first << ", " << outside.second;
    shot->UnlockRect(0);
    shot->Release();

    // The fill goes before the managers are ended, while the renderer it was drawn with still
    // exists.
    fill.reset();
    System::ManagersManager::Inst().Finalize();
    D3D8::SelectBackend(D3D8::Backend::Recording);
}

} // namespace
