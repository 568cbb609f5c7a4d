// An active planet drawn through the OpenGL device: three level markers and the two white path ribbons
// between them over a blue clear colour, read back from a screenshot. It needs an X server (Xvfb in CI):
// without one it is skipped, unless the test command promised a screen (VORN_REQUIRE_SCREEN=1), when it
// fails.
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8Material.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialManager.h"
#include "TestSupport/Screen.h"
#include "Vorn/Planet.h"
#include "d3d8/Backend.h"
#include "d3d8/d3dx8.h"
#include "support/PlanetRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct Rgb
{
    int r, g, b;
};

// The back buffer's pixels through a screenshot, read back by the texture loader.
std::vector<DWORD> TakePicture(IDirect3DDevice8* device, UINT& width, UINT& height)
{
    const std::string path = testing::TempDir() + "shell_planet_picture.png";
    if (!D3D8::SaveScreenshot(device, path.c_str()))
        return {};
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    IDirect3DTexture8* shot = nullptr;
    if (D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT,
                                            D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &shot) != D3D_OK)
        return {};
    D3DSURFACE_DESC desc{};
    shot->GetLevelDesc(0, &desc);
    width = desc.Width;
    height = desc.Height;
    std::vector<DWORD> pixels(size_t(width) * height);
    D3DLOCKED_RECT locked{};
    shot->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    for (UINT y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * width], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                    width * 4);
    shot->UnlockRect(0);
    shot->Release();
    return pixels;
}

TEST(PlanetPictureGL, AnActivePlanetWithThreeMarkersAndTwoPaths)
{
    std::unique_ptr<ShellTest::PlanetRig> rig;
    if (std::getenv("DISPLAY"))
        rig = std::make_unique<ShellTest::PlanetRig>(D3D8::Backend::OpenGL);
    if (!rig || !rig->IsReady())
    {
        rig.reset();
        if (TestSupport::IsScreenPromised())
            FAIL() << "no OpenGL window can be opened, but VORN_REQUIRE_SCREEN=1 promised a screen";
        GTEST_SKIP() << "no OpenGL window can be opened: the picture needs an X server (Xvfb)";
    }
    // Three levels up the planet's face, 0.4 radians apart (arcs of 40: 8 points each), all finished.
    const Math::Vec3 spots[] = {Math::Vec3(0, -38.94f, -92.11f), Math::Vec3(0, 0, -100),
                                Math::Vec3(0, 38.94f, -92.11f)};
    rig->AddPlanetMesh("three", {{"LV01", spots[0]}, {"LV02", spots[1]}, {"LV03", spots[2]}}, 100.0f);
    rig->Shell().Data().Write("path.mat", "<MATERIAL><PASS><LIGHTDISABLE>on</LIGHTDISABLE>"
                                          "<CULLTYPE>none</CULLTYPE></PASS></MATERIAL>");
    rig->Unlock(0, 3);
    for (int level = 0; level < 3; ++level)
        rig->Profile().SetLevelScore(0, level, 10);
    Vorn::Planet* planet = rig->AddPlanet("mountains", Math::Vec3(0, 0, 0), "three");
    New3D::MaterialManager& materials = *New3D::MaterialManager::Inst();
    Vorn::Planet::MaterialHandle path;
    path.SetManager(&materials);
    path.SetId(materials.LoadAndInstanciateBlocking("path", 0, New3D::DX8Material::ResourceClassId));
    planet->SetUnlockedPathMaterial(path);
    planet->SetActive(true, false);

    New3D::DX8RenderManager& renderer = *New3D::DX8RenderManager::Inst();
    New3D::DX8DisplayList& list = *New3D::DX8DisplayManager::Inst()->GetMainDisplayList();
    renderer.SetClearColor(Math::Color(0, 0, 1, 1));
    UINT width = 0;
    UINT height = 0;
    std::vector<DWORD> pixels;
    const auto draw = [&]
    {
        ASSERT_TRUE(renderer.StartFrame());
        ASSERT_TRUE(renderer.ClearBackBuffer(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
        planet->CameraUpdate(rig->Camera(), 0);
        list.Draw();
        renderer.EndFrame();
        list.Clear();
        pixels = TakePicture(renderer.GetDirect3DDevice(), width, height);
        ASSERT_FALSE(pixels.empty());
    };
    const auto pixel = [&](const Math::Vec3& world)
    {
        const Math::Vec2 at = rig->ScreenOf(world);
        const DWORD p = pixels[size_t(at.y) * width + size_t(at.x)];
        return Rgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    };
    const auto isWhite = [](const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    const auto isBlue = [](const Rgb& c) { return c.r < 30 && c.g < 30 && c.b > 220; };

    // From the front the ribbons face the camera: the ridge of each, halfway between its levels, is white,
    // and beside them lies the clear colour.
    rig->PlaceCamera(Math::Vec3(0, 0, -250), Math::Vec3(0, 0, 0));
    draw();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(isWhite(pixel(((spots[i] + spots[i + 1]) * 0.5f).Normalized() * 101.0f)))
            << "path " << i + 1;
    EXPECT_TRUE(isBlue(pixel(Math::Vec3(30, 20, -95))));
    EXPECT_TRUE(isBlue(pixel(Math::Vec3(-30, -20, -95))));

    // From the side the markers' triangles, upright on their spots, face the camera (the ribbons are seen
    // edge on, along the surface and 1 unit above it). A marker's front faces planet up × outward, here -x.
    rig->PlaceCamera(Math::Vec3(-120, 0, -100), Math::Vec3(0, 0, -100));
    draw();
    for (const Math::Vec3& spot : spots)
    {
        const Math::Vec3 normal = spot.Normalized();
        EXPECT_FALSE(isBlue(pixel(spot - normal * 0.8f))) << "marker at " << spot.y;
        EXPECT_TRUE(isBlue(pixel(spot - normal * 4.0f))) << "below the marker at " << spot.y;
    }
}

} // namespace
