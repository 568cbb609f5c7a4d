// The OpenGL device against pictures computed from known colours. These tests
// need an X server (Xvfb in CI): without one they are skipped, unless the test
// command promised a screen (VORN_REQUIRE_SCREEN=1), when they fail.
#include "TestSupport/Screen.h"
#include "d3d8/Backend.h"
#include "d3d8/d3d8.h"
#include "d3d8/d3dx8.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Tests turn clip space into pixels with this: x lands at (x + 1) * 32 and y at (1 - y) * 32. Clip
// (-0.5, 0.5) is pixel (16, 16), for example.
constexpr UINT kSize = 64;

using Color = D3D8Test::Rgb;

struct ColoredVertex
{
    float x, y, z;
    DWORD color;
};
constexpr DWORD kColoredFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// The order is fixed by kTexturedFvf: position, diffuse colour, then one pair of texture
// coordinates.
struct TexturedVertex
{
    float x, y, z;
    DWORD color;
    float u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Direct3D multiplies row vectors from the left, so the offset belongs in the fourth row.
D3DMATRIX Translation(float x, float y)
{
    D3DMATRIX m = Identity();
    m._41 = x;
    m._42 = y;
    return m;
}

// The casts come before the shifts because 255 << 24 doesn't fit in a signed int.
DWORD Argb(int a, int r, int g, int b)
{
    return DWORD(a) << 24 | DWORD(r) << 16 | DWORD(g) << 8 | DWORD(b);
}

// A square from (x0, y0) to (x1, y1) in clip space at depth z, as a strip: top-left, top-right, bottom-left,
// bottom-right.
std::vector<TexturedVertex> Square(float x0, float y0, float x1, float y1, float z, DWORD color)
{
    // Coordinate v is 0 at y1, the upper edge, so the first texel row appears at the top of the
    // square.
    return {{x0, y1, z, color, 0, 0},
            {x1, y1, z, color, 1, 0},
            {x0, y0, z, color, 0, 1},
            {x1, y0, z, color, 1, 1}};
}

// Gives each test a fresh device with a 64x64 back buffer cleared to blue, and checks at the end
// that the test let go of all it took. A test draws, calls Capture once and then compares single
// pixels of the captured picture with ExpectPixel.
class GLDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before Direct3DCreate8, which makes the object for the chosen back-end.
        // TearDown selects the recording one again for tests that follow in the same process.
        D3D8::SelectBackend(D3D8::Backend::OpenGL);
        if (std::getenv("DISPLAY"))
        {
            // Xvfb now and then resets a new connection; a few tries ride over it.
            for (int attempt = 0; attempt < 5 && !m_D3D; ++attempt)
                m_D3D = Direct3DCreate8(D3D_SDK_VERSION);
        }
        // Both FAIL and GTEST_SKIP leave SetUp at once, and the test body is not run. TearDown
        // still is, so it has to cope with null pointers.
        if (!m_D3D)
        {
            if (TestSupport::IsScreenPromised())
                FAIL() << "no OpenGL window can be opened, but VORN_REQUIRE_SCREEN=1 promised a screen";
            GTEST_SKIP() << "no OpenGL window can be opened: the OpenGL device needs an X server (Xvfb)";
        }
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = p.BackBufferHeight = kSize;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, D3D8::MainWindowToken(),
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &m_Device),
                  D3D_OK);
        // With lighting off, the vertex colour is used as it stands. With culling off, the winding
        // of a test's triangles doesn't matter.
        m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Argb(255, 0, 0, 255), 1.0f, 0);
    }

    void TearDown() override
    {
        if (m_Device)
        {
            // A count above zero means a reference to the device is still held somewhere. The
            // device goes before the Direct3D object that made it.
            EXPECT_EQ(m_Device->Release(), 0u);
        }
        if (m_D3D)
            m_D3D->Release();
        D3D8::SelectBackend(D3D8::Backend::Recording);
    }

    // Steps over sizeof(TexturedVertex) whatever the fvf argument, so that format must describe
    // the same layout. Needs at least three vertices: n of them make n - 2 triangles, and the
    // subtraction is unsigned.
    void DrawStrip(const std::vector<TexturedVertex>& vertices, DWORD fvf = kTexturedFvf)
    {
        m_Device->SetVertexShader(fvf);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, UINT(vertices.size() - 2), vertices.data(),
                                            sizeof(TexturedVertex)),
                  D3D_OK);
    }

    // Takes width * height texels, row by row from the top. The caller owns the returned reference
    // and must release it before TearDown.
    IDirect3DTexture8* MakeTexture(UINT width, UINT height, const std::vector<DWORD>& texels)
    {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(m_Device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        // Copies row by row because Pitch, the distance between rows in memory, may be larger than
        // width * 4.
        for (UINT y = 0; y < height; ++y)
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &texels[y * width], width * 4);
        texture->UnlockRect(0);
        return texture;
    }

    // Makes a pixel take the colour of exactly one texel, so expected values need no filtering
    // arithmetic. Clamping stops coordinates at the border from wrapping to the opposite side.
    void PointSampling(DWORD stage)
    {
        m_Device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        m_Device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
        m_Device->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        m_Device->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    }

    // The back buffer through a screenshot, read back by the texture loader: A8R8G8B8, top row first.
    void Capture()
    {
        // Tests run side by side: each writes its own file.
        const std::string path = testing::TempDir() + "d3d8_gl_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        ASSERT_TRUE(m_Shot.Take(m_Device, path));
        // The pixel positions in the tests assume this size.
        ASSERT_EQ(m_Shot.Width(), kSize);
    }

    // The default tolerance leaves room for rounding in blending and shading. Zero asks for an
    // exact match.
    void ExpectPixel(UINT x, UINT y, Color expected, int tolerance = 4)
    {
        const D3D8Test::Rgb got = m_Shot.At(x, y);
        EXPECT_NEAR(got.r, expected.r, tolerance) << "red at " << x << ", " << y;
        EXPECT_NEAR(got.g, expected.g, tolerance) << "green at " << x << ", " << y;
        EXPECT_NEAR(got.b, expected.b, tolerance) << "blue at " << x << ", " << y;
    }

    IDirect3D8* m_D3D = nullptr;
    IDirect3DDevice8* m_Device = nullptr;
    D3D8Test::Screenshot m_Shot;
};

// Must stay equal to the colour SetUp clears to; the tests use it to show that a pixel was not
// drawn on.
const Color kClear{0, 0, 255};

} // namespace

TEST_F(GLDeviceTest, LitTexturedQuad)
{
    // Top texel orange, bottom texel grey: v = 0 is the top of the texture.
    IDirect3DTexture8* texture = MakeTexture(1, 2, {Argb(255, 255, 128, 0), Argb(255, 100, 100, 100)});
    struct LitVertex
    {
        float x, y, z, nx, ny, nz, u, v;
    };
    // Covers pixels 16 to 47 both ways. The normals point along -z, towards the viewer.
    const LitVertex quad[4] = {{-0.5f, 0.5f, 0.5f, 0, 0, -1, 0, 0},
                               {0.5f, 0.5f, 0.5f, 0, 0, -1, 1, 0},
                               {-0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 1},
                               {0.5f, -0.5f, 0.5f, 0, 0, -1, 1, 1}};
    D3DMATERIAL8 material{};
    // The diffuse channels differ so that a mixed-up channel would show, and the ambient ones are
    // full so that the ambient light passes unchanged.
    material.Diffuse = D3DCOLORVALUE{1.0f, 0.5f, 0.8f, 1.0f};
    material.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    // The vector is not of unit length. Once normalised, its angle to the surface gives a factor
    // of 1 / sqrt(2), about 0.71.
    light.Direction = D3DVECTOR{0.0f, -1.0f, 1.0f}; // 45 degrees off the normal
    m_Device->SetMaterial(&material);
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, TRUE);
    m_Device->SetRenderState(D3DRS_LIGHTING, TRUE);
    m_Device->SetRenderState(D3DRS_AMBIENT, Argb(0, 32, 32, 32));
    m_Device->SetTexture(0, texture);
    PointSampling(0);
    m_Device->BeginScene();
    m_Device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
    m_Device->EndScene();
    Capture();

    const float lit = std::sqrt(0.5f);
    // Light is capped at 1 before it multiplies the texel. For the orange texel's red: 1.0 * 0.707
    // + 0.125 = 0.833, times 255 gives 212. For its green: 0.5 * 0.707 + 0.125 = 0.479, times 128
    // gives 61.
    const auto shade = [&](float texel, float diffuse)
    { return int(texel * std::min(1.0f, diffuse * lit + 32.0f / 255.0f) + 0.5f); };
    // Row 24 is in the upper half of the quad, which shows the orange texel; row 40 below is in
    // the lower, grey half.
    ExpectPixel(32, 24, {shade(255, 1.0f), shade(128, 0.5f), shade(0, 0.8f)});
    ExpectPixel(32, 40, {shade(100, 1.0f), shade(100, 0.5f), shade(100, 0.8f)});
    ExpectPixel(4, 4, kClear);
    // Takes the texture off the stage first, so the Release below isn't left with a binding that
    // keeps it alive.
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GLDeviceTest, AlphaBlending)
{
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The result is source * alpha + destination * (1 - alpha).
    m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Passes the vertex's colour and alpha through stage 0 unchanged, as this test binds no
    // texture.
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    DrawStrip(Square(-1, -1, 0, 1, 0.5f, Argb(64, 255, 0, 0)), kTexturedFvf);
    Capture();
    const float a = 64.0f / 255.0f;
    // Alpha 64 over the blue background leaves 64 of red and 191 of blue. The right half isn't
    // covered and stays as cleared.
    ExpectPixel(16, 32, {int(255 * a + 0.5f), 0, int(255 * (1 - a) + 0.5f)});
    ExpectPixel(48, 32, kClear);
}

TEST_F(GLDeviceTest, TwoStageCombinerWithTempAndFactor)
{
    // One texel each, so the colour doesn't depend on the coordinates and the sums below need only
    // one value per texture.
    IDirect3DTexture8* first = MakeTexture(1, 1, {Argb(255, 200, 100, 50)});
    IDirect3DTexture8* second = MakeTexture(1, 1, {Argb(255, 128, 64, 255)});
    const DWORD diffuse = Argb(255, 128, 200, 100);
    const DWORD factor = Argb(255, 64, 128, 192);
    m_Device->SetTexture(0, first);
    m_Device->SetTexture(1, second);
    // Stage 0: texture x diffuse into TEMP. Stage 1: diffuse + texture x factor. Stage 2: TEMP x that.
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Sends the product to TEMP and leaves CURRENT alone. That is why CURRENT in stage 1 still
    // means the diffuse colour.
    m_Device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    // Computes ARG0 + ARG1 * ARG2, so the diffuse colour is what gets added.
    m_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    m_Device->SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
    m_Device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // Stage 1 would by default read coordinate set 1, but these vertices carry only set 0.
    m_Device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    m_Device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEMP);
    m_Device->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
    m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    DrawStrip(Square(-1, -1, 1, 1, 0.5f, diffuse));
    Capture();

    // Follows the three stages for one channel. Red: temp = 200 * 128 / 255² = 0.394, current =
    // 0.502 + 0.126 = 0.628, and the product gives 63. Blue reaches 0.392 + 0.753 = 1.145 in stage
    // 1, so it tests the cap at 1 and ends at 20.
    const auto channel = [](int t0, int d, int t1, int f)
    {
        const float temp = t0 / 255.0f * d / 255.0f;
        const float current = std::min(1.0f, d / 255.0f + t1 / 255.0f * f / 255.0f);
        return int(temp * current * 255 + 0.5f);
    };
    ExpectPixel(32, 32, {channel(200, 128, 128, 64), channel(100, 200, 64, 128), channel(50, 100, 255, 192)});
    m_Device->SetTexture(0, nullptr);
    m_Device->SetTexture(1, nullptr);
    first->Release();
    second->Release();
}

TEST_F(GLDeviceTest, DepthCompareShadowLookup)
{
    IDirect3DTexture8* colorTarget = nullptr;
    IDirect3DTexture8* depthMap = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                      D3DPOOL_DEFAULT, &colorTarget),
              D3D_OK);
    ASSERT_EQ(m_Device->CreateTexture(kSize, kSize, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT,
                                      &depthMap),
              D3D_OK);
    IDirect3DSurface8 *colorSurface = nullptr, *depthSurface = nullptr, *back = nullptr, *backDepth = nullptr;
    colorTarget->GetSurfaceLevel(0, &colorSurface);
    depthMap->GetSurfaceLevel(0, &depthSurface);
    // Keeps the device's own targets so the second pass can go back to them. These getters add
    // references, which the loop at the end drops.
    m_Device->GetRenderTarget(&back);
    m_Device->GetDepthStencilSurface(&backDepth);

    // The caster pass: depth only, an occluder over the left half at depth 0.25.
    ASSERT_EQ(m_Device->SetRenderTarget(colorSurface, depthSurface), D3D_OK);
    // Only depth is cleared. The colour texture is attached as the target but never read, so its
    // contents don't matter.
    m_Device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    // The left half of the map now holds 0.25 and the right half keeps the cleared 1.0.
    DrawStrip(Square(-1, -1, 0, 1, 0.25f, Argb(255, 255, 255, 255)));
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);

    // The receiver at depth 0.5 samples the map through camera-space positions.
    ASSERT_EQ(m_Device->SetRenderTarget(back, backDepth), D3D_OK);
    // View and projection are at their identity defaults, so camera space equals clip space here.
    // The matrix gives u = 0.5x + 0.5 and v = 0.5 - 0.5y. Depth is scaled by 2 to the 24th, in
    // step with the map's 24 depth bits: 0.5 becomes 8388608. The fourth coordinate stays 1.
    D3DMATRIX toShadow{};
    toShadow._11 = 0.5f;
    toShadow._22 = -0.5f;
    toShadow._33 = 16777216.0f;
    toShadow._41 = 0.5f;
    toShadow._42 = 0.5f;
    toShadow._44 = 1.0f;
    m_Device->SetTransform(D3DTS_TEXTURE0, &toShadow);
    m_Device->SetTexture(0, depthMap);
    PointSampling(0);
    // Takes the lookup position from the vertex position, so the u and v stored in the vertices
    // are ignored.
    m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    // All four coordinates go through the matrix, and the first three are divided by the fourth.
    // That is 1 here, so the division changes nothing.
    m_Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
    DrawStrip(Square(-1, -1, 1, 1, 0.5f, Argb(255, 200, 180, 160)));
    Capture();
    // On the left 0.5 lies behind the stored 0.25, so the lookup gives 0 and the modulated colour
    // is black. On the right 0.5 is in front of 1.0, so the vertex colour comes through whole.
    ExpectPixel(16, 32, {0, 0, 0});
    ExpectPixel(48, 32, {200, 180, 160});

    m_Device->SetTexture(0, nullptr);
    // Releases the surfaces before the textures they belong to, and only after the map was taken
    // off stage 0.
    for (IUnknown* object :
         std::vector<IUnknown*>{colorSurface, depthSurface, back, backDepth, colorTarget, depthMap})
        object->Release();
}

TEST_F(GLDeviceTest, RenderTextureSampledBack)
{
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(
        m_Device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    ID3DXRenderToSurface* helper = nullptr;
    ASSERT_EQ(D3DXCreateRenderToSurface(m_Device, 32, 32, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D24S8, &helper),
              D3D_OK);
    // A null viewport means the whole surface. From here to the helper's EndScene, draws and
    // clears go to the texture.
    ASSERT_EQ(helper->BeginScene(surface, nullptr), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Argb(255, 0, 255, 0), 1.0f, 0);
    DrawStrip(Square(-1, 0, 1, 1, 0.5f, Argb(255, 255, 0, 0))); // the top half red
    ASSERT_EQ(helper->EndScene(), D3D_OK);

    // Bound only after the helper has finished, since a texture can't be sampled while it is being
    // drawn to. The next strip goes to the back buffer again.
    m_Device->SetTexture(0, target);
    PointSampling(0);
    // White vertices leave the texture's colours unchanged when the two are multiplied.
    DrawStrip(Square(-1, -1, 1, 1, 0.5f, Argb(255, 255, 255, 255)));
    Capture();
    // Red was drawn into the top half and must come back on top. A picture turned upside down on
    // its way through the texture would swap these two results.
    ExpectPixel(32, 8, {255, 0, 0});
    ExpectPixel(32, 56, {0, 255, 0});
    m_Device->SetTexture(0, nullptr);
    helper->Release();
    surface->Release();
    target->Release();
}

TEST_F(GLDeviceTest, CameraSpaceNormalTexgen)
{
    // Quadrants: red, green / blue, white.
    IDirect3DTexture8* texture = MakeTexture(
        2, 2, {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255), Argb(255, 255, 255, 255)});
    struct NormalVertex
    {
        float x, y, z, nx, ny, nz;
    };
    // Makes (n, n, 0) a normal of unit length. All four corners share it, so the whole quad
    // samples a single texel.
    const float n = std::sqrt(0.5f);
    const NormalVertex quad[4] = {
        {-1, 1, 0.5f, n, n, 0}, {1, 1, 0.5f, n, n, 0}, {-1, -1, 0.5f, n, n, 0}, {1, -1, 0.5f, n, n, 0}};
    // The camera turns a quarter about z: world (x, y) is (-y, x) in camera space.
    D3DMATRIX view{};
    // With row vectors, camera x is y * _21 = -y and camera y is x * _12 = x. The turned quad
    // still fills the window.
    view._12 = 1.0f;
    view._21 = -1.0f;
    view._33 = view._44 = 1.0f;
    m_Device->SetTransform(D3DTS_VIEW, &view);
    D3DMATRIX toUv{};
    // Maps a normal component from -1..1 to 0.25..0.75, with v turned over. So the coordinates
    // stay well inside the texture, and the sign of a component picks the half.
    toUv._11 = 0.25f;
    toUv._22 = -0.25f;
    toUv._41 = 0.5f;
    toUv._42 = 0.5f;
    toUv._44 = 1.0f;
    m_Device->SetTransform(D3DTS_TEXTURE0, &toUv);
    m_Device->SetTexture(0, texture);
    PointSampling(0);
    m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
    m_Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // Uses the texture colour alone, since these vertices carry no colour of their own.
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(NormalVertex)), D3D_OK);
    Capture();
    // Camera normal (-0.71, 0.71) gives u = v = 0.32: the red quadrant (the world normal would give green).
    ExpectPixel(32, 32, {255, 0, 0});
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GLDeviceTest, PretransformedQuadFollowsThePixelCentreRule)
{
    // Already in window coordinates: rhw marks the vertices as transformed, so no matrix is
    // applied to them.
    struct ScreenVertex
    {
        float x, y, z, rhw;
        DWORD color;
    };
    const DWORD white = Argb(255, 255, 255, 255);
    // Covers pixels 16 to 47 across and 8 to 23 down.
    const ScreenVertex quad[4] = {{15.5f, 7.5f, 0.5f, 1, white},
                                  {47.5f, 7.5f, 0.5f, 1, white},
                                  {15.5f, 23.5f, 0.5f, 1, white},
                                  {47.5f, 23.5f, 0.5f, 1, white}};
    m_Device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    Capture();
    const Color inside{255, 255, 255};
    // Checks two opposite corners of the covered area, then one pixel beyond the left, right, top
    // and bottom edges in turn. Direct3D 8 puts pixel centres at whole coordinates, so an edge at
    // 15.5 takes in pixel 16 and leaves out 15. With no tolerance allowed, even a partly covered
    // pixel would fail.
    ExpectPixel(16, 8, inside, 0);
    ExpectPixel(47, 23, inside, 0);
    ExpectPixel(15, 8, kClear, 0);
    ExpectPixel(48, 23, kClear, 0);
    ExpectPixel(16, 7, kClear, 0);
    ExpectPixel(16, 24, kClear, 0);
}

TEST_F(GLDeviceTest, IndexedVertexBlending)
{
    // Follows the FVF: position, three weights, then four matrix indices packed as bytes where the
    // fourth weight would be, then the colour.
    struct BlendVertex
    {
        float x, y, z;
        float w0, w1, w2;
        BYTE indices[4];
        DWORD color;
    };
    const DWORD red = Argb(255, 255, 0, 0), green = Argb(255, 0, 255, 0);
    // Red: weight 1 on matrix 12 (half a screen to the right). Green: half on matrix 12 and,
    // through the implied fourth weight, half on matrix 5 (half a screen up).
    const auto quad = [](float x0, float y0, float x1, float y1, float w0, std::array<BYTE, 4> i, DWORD c)
    {
        std::vector<BlendVertex> v;
        for (auto corner : {std::pair<float, float>{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}})
            v.push_back({corner.first, corner.second, 0.5f, w0, 0, 0, {i[0], i[1], i[2], i[3]}, c});
        return v;
    };
    const D3DMATRIX right = Translation(0.5f, 0.0f), up = Translation(0.0f, 0.5f), identity = Identity();
    // The zero weights still name matrix 0, so it is given a known value.
    m_Device->SetTransform(D3DTS_WORLDMATRIX(0), &identity);
    m_Device->SetTransform(D3DTS_WORLDMATRIX(12), &right);
    m_Device->SetTransform(D3DTS_WORLDMATRIX(5), &up);
    // Three weights stored and four matrices used. The fourth weight is 1 minus the others: 0 for
    // the red quad, 0.5 for the green one.
    m_Device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS);
    m_Device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
    m_Device->SetVertexShader(D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE);
    const auto redQuad = quad(-0.75f, -0.25f, -0.25f, 0.25f, 1.0f, {12, 0, 0, 0}, red);
    // Half of (0.5, 0) plus half of (0, 0.5) is a move of (0.25, 0.25).
    const auto greenQuad = quad(-0.75f, -0.75f, -0.25f, -0.25f, 0.5f, {12, 0, 0, 5}, green);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, redQuad.data(), sizeof(BlendVertex)), D3D_OK);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, greenQuad.data(), sizeof(BlendVertex)),
              D3D_OK);
    Capture();
    ExpectPixel(30, 28, {255, 0, 0}); // red moved from x = -0.5 to 0
    // Inside the place the red quad would take if it had not been moved.
    ExpectPixel(12, 30, kClear);
    // Both quads cover this pixel at the same depth. Green wins because it is drawn second and the
    // default depth test lets equal values pass.
    ExpectPixel(28, 36, {0, 255, 0}); // green moved from (-0.5, -0.5) to (-0.25, -0.25)
    ExpectPixel(12, 52, kClear);
}

TEST_F(GLDeviceTest, ManagedTextureSurvivesReset)
{
    IDirect3DTexture8* texture = MakeTexture(1, 1, {Argb(255, 10, 200, 30)});
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = p.BackBufferHeight = kSize;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    // Differs from the format chosen in SetUp, so the reset also has to change the depth buffer.
    p.AutoDepthStencilFormat = D3DFMT_D16;
    m_Device->SetTexture(0, texture);
    DrawStrip(Square(-1, -1, 1, 1, 0.5f, Argb(255, 255, 255, 255))); // uploads the texture once
    ASSERT_EQ(m_Device->Reset(&p), D3D_OK);
    // The reset put render states back to their defaults, and lighting is on by default. Culling
    // is back on too, but the strips from Square are clockwise on screen and pass it.
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The binding to stage 0 does not outlive the reset, so it is made again. The texels are not
    // written again: the colour found below has to come from the managed copy.
    m_Device->SetTexture(0, texture);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Argb(255, 0, 0, 255), 1.0f, 0);
    DrawStrip(Square(-1, -1, 0, 1, 0.5f, Argb(255, 255, 255, 255)));
    Capture();
    ExpectPixel(16, 32, {10, 200, 30});
    ExpectPixel(48, 32, kClear);
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(GLDeviceTest, MultisampledBackBuffer)
{
    D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE;
    // Goes from the most samples to the fewest and keeps the first type that fits; the test for
    // NONE stops a later one from replacing it. The back buffer and the depth buffer must both
    // support it, as they are used together.
    for (D3DMULTISAMPLE_TYPE type :
         {D3DMULTISAMPLE_8_SAMPLES, D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_2_SAMPLES})
        if (samples == D3DMULTISAMPLE_NONE &&
            m_D3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, type) == D3D_OK &&
            m_D3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D24S8, TRUE, type) == D3D_OK)
            samples = type;
    if (samples == D3DMULTISAMPLE_NONE)
        GTEST_SKIP() << "this GL offers no multisampling";
    // If fewer than eight were chosen, the colour format has to refuse eight when asked on its
    // own.
    if (samples != D3DMULTISAMPLE_8_SAMPLES)
    {
        EXPECT_EQ(m_D3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                    D3DMULTISAMPLE_8_SAMPLES),
                  D3DERR_NOTAVAILABLE)
            << "the answers follow the GL's limit";
    }
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = p.BackBufferHeight = kSize;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.MultiSampleType = samples;
    // Direct3D allows multisampling only with this swap effect.
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Turns multisampling on for the existing device, so this tests the change from a plain back
    // buffer to a multisampled one.
    ASSERT_EQ(m_Device->Reset(&p), D3D_OK);
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Argb(255, 0, 0, 255), 1.0f, 0);
    DrawStrip(Square(-1, -1, 0, 1, 0.5f, Argb(255, 255, 255, 0)));
    Capture();
    // Both probes lie far from the strip's edge at x = 32, so all samples of a pixel agree and no
    // mixed colour is expected.
    ExpectPixel(16, 32, {255, 255, 0});
    ExpectPixel(48, 32, kClear);
    // Showing the frame has to work with a multisampled buffer as well, not only reading it back.
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}
