/*
 * Exercises the shadow passes of the display manager on a recording Direct3D 8 device. Tests set
 * device capabilities and format support, open the rig, let the manager create its shadow targets,
 * and then read back textures, log text or recorded draw states. Capabilities have to be set
 * before the rig is opened, whereas format support and call failures can be changed later, because
 * they are consulted when the targets are created or used. Frame tests queue one caster and one
 * receiver, draw, and inspect the device state stored with each draw. The expected shadow
 * coordinates are recomputed by hand from the scene box and the light direction.
 */
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "support/DisplayScene.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using New3D::DX8DisplayList;
using New3D::DX8DisplayManager;
using RenderTest::TestMaterial;

namespace
{

// Centred on the origin and 450 by 110 by 20 in size, so its diagonal is sqrt(215000), about
// 463.7. The frame test derives its expected shadow coordinates from this diagonal, so a change
// here moves both sides together as long as the centre stays at the origin.
const Math::AABB kSceneBox({-225.0f, -55.0f, -10.0f}, {225.0f, 55.0f, 10.0f});

// Reports 0 as the size of a texture that is not square, so a check of the size also checks that
// width and height agree.
D3DFORMAT LevelFormat(IDirect3DTexture8* texture, unsigned* size)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    *size = desc.Width == desc.Height ? desc.Width : 0;
    return desc.Format;
}

// Reads the first texel of the top level as 32 bits, which suits only formats of four bytes per
// texel. The value is copied out before the unlock because the locked pointer is not valid
// afterwards.
std::uint32_t Texel(IDirect3DTexture8* texture)
{
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    const std::uint32_t texel = *static_cast<const std::uint32_t*>(locked.pBits);
    texture->UnlockRect(0);
    return texel;
}

// Multiplies the point as a row vector with w = 1, the Direct3D convention in which the
// translation sits in the fourth row. The copy turns the device's matrix type into the math
// library's without changing the layout.
Math::Vec4 Transform(const Math::Vec3& point, const D3DMATRIX& matrix)
{
    Math::Mat4 m;
    std::memcpy(m.m, matrix.m, sizeof(m.m));
    return Math::Vec4(point, 1.0f) * m;
}

// Owns the device rig, the display manager and what the tests queue. Each test calls Open itself
// rather than relying on SetUp, because several must change the device capabilities first.
class ShadowsTest : public testing::Test
{
protected:
    // blendMatrices below 4 gives the renderer its skinning vertex shaders.
    void Open(DWORD blendMatrices = 4)
    {
        // Has to precede the rig's Open, since the renderer decides on its skinning shaders from
        // the capabilities it finds there.
        m_Rig.Setup().Caps(D3DDEVTYPE_HAL).MaxVertexBlendMatrices = blendMatrices;
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        RenderTest::PlaceCamera(m_Rig.Renderer());
        m_Manager = DX8DisplayManager::CreateInst();
        m_SubMesh = RenderTest::MakeSubMesh(m_Rig.Device());
        // Drops whatever opening the device logged, so tests can compare the complete log text
        // with the messages of the shadow calls alone.
        m_Log.Clear();
    }

    // Shadows as the game's shell sets them up.
    void SetUpShadows()
    {
        ASSERT_TRUE(m_Manager->CreateDepthShadowMap());
        m_Manager->SetCastShadow(true);
        m_Manager->SetShadowLightDirection(Math::Vec3(-0.5f, -0.5f, -0.3f));
        m_Manager->SetSceneAABB(kSceneBox);
        m_Manager->SetShadowColor(Math::Color(100.0f, 100.0f, 100.0f, 0.0f));
    }

    // The matrix goes in by pointer, and the callers pass fixture members, which stay alive
    // through the later Draw. Only the caster comes with a box; the receiver passes null.
    void Queue(DX8DisplayList* list, const Math::Mat4* matrix, New3D::ShadowID shadow,
               const Math::AABB* box = nullptr)
    {
        list->AddToLayer(DX8DisplayList::Layer0, m_SubMesh.get(), matrix, box, 0, 10.0f, true, 1.0f,
                         m_Material.Get(), 0u, shadow, Math::Vec3(1.0f, 1.0f, 1.0f));
    }

    // One caster and one receiver, then the frame.
    void DrawFrame()
    {
        m_Caster.SetPosition(Math::Vec3(0.0f, 0.0f, -50.0f)); // behind the camera
        m_Receiver.SetPosition(Math::Vec3(0.0f, 0.0f, 10.0f));
        // Encloses the caster's position with one unit on each side, z from -51 to -49, so the box
        // lies out of the camera's view just like the caster.
        const Math::AABB behind({-1, -1, -51}, {1, 1, -49});
        Queue(m_Manager->GetShadowDisplayList(), &m_Caster, New3D::ShadowCastReceive, &behind);
        Queue(m_Manager->GetMainDisplayList(), &m_Receiver, New3D::ShadowCastReceive);
        m_Rig.Renderer().StartFrame();
        // Cleared between StartFrame and Draw, so the counts of scene, clear and draw calls cover
        // the manager's work alone.
        m_Rig.Recorder().ClearLog();
        m_Manager->Draw();
    }

    // Counts since the last ClearLog, so it must be called before StatesAfter, which empties the
    // log.
    std::size_t Count(D3D8::LoggedCall call) const
    {
        std::size_t count = 0;
        for (const D3D8::LoggedEntry& entry : m_Rig.Recorder().Log())
            count += entry.call == call;
        return count;
    }

    // The device's states now, through one more draw.
    std::shared_ptr<const D3D8::DeviceState> StatesAfter()
    {
        // With the log emptied, the line drawn below is the first recorded draw, and its stored
        // state shows what the shadow passes left behind.
        m_Rig.Recorder().ClearLog();
        m_Rig.Renderer().SetCurrentMaterial(m_Material.Get(), 1.0f);
        m_Rig.Renderer().DrawLine({0, 0, 1}, {1, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, false);
        return m_Rig.Draws().at(0)->state;
    }

    // Declared ahead of the rig, so it is constructed first and destroyed last and is there for
    // the rig's whole lifetime.
    TestSupport::LogCapture m_Log;
    RenderTest::RenderRig m_Rig;
    DX8DisplayManager* m_Manager = nullptr;
    std::unique_ptr<New3D::DX8SubMesh> m_SubMesh;
    TestMaterial m_Material{0x01, 0};
    Math::Mat4 m_Caster, m_Receiver;
};

} // namespace

TEST_F(ShadowsTest, TheMapFitsTheDeviceAndTheColourTexturePacksItsChannels)
{
    // Width and height limits differ to show that the smaller one decides: the wanted 1024 exceeds
    // 512, so both sides become 512 although the height would allow 1024.
    m_Rig.Setup().Caps(D3DDEVTYPE_HAL).MaxTextureWidth = 512;
    m_Rig.Setup().Caps(D3DDEVTYPE_HAL).MaxTextureHeight = 2048;
    Open();
    // Before the map there is no texture to write into.
    m_Manager->SetShadowColor(Math::Color(1.0f, 0.0f, 0.0f, 1.0f));
    // Setting a colour early is allowed and does not create the texture as a side effect.
    EXPECT_EQ(m_Manager->GetShadowColorTexture(), nullptr);
    ASSERT_TRUE(m_Manager->CreateDepthShadowMap());
    unsigned size = 0;
    EXPECT_EQ(LevelFormat(m_Manager->GetColorTargetTexture(), &size), D3DFMT_A8R8G8B8);
    EXPECT_EQ(size, 512u);
    EXPECT_EQ(LevelFormat(m_Manager->GetDepthTexture(), &size), D3DFMT_D24S8);
    EXPECT_EQ(size, 512u);
    EXPECT_EQ(m_Log.Text(), "DEBUG> Device don't support texture size of 1024, passing to 512 (512 2048)\n"
                            "DEBUG> Checking for shadow render target D3DFMT_A8R8G8B8... Ok.\n"
                            "DEBUG> Checking for shadow depth target D3DFMT_D24S8... Ok.\n");
    // Made with the default colour, then the game's: 100 packs to 156, the alpha is not read.
    EXPECT_EQ(Texel(m_Manager->GetShadowColorTexture()), 0xFF7F7F7Fu);
    m_Manager->SetShadowColor(Math::Color(100.0f, 1.0f, 0.0f, 0.0f));
    // Red 100 times 255 is 25500, or 0x639C, and the low byte 9C is what remains. Green 1 gives FF
    // and blue 0 gives 00, while the top byte is FF although the alpha passed in is 0.
    EXPECT_EQ(Texel(m_Manager->GetShadowColorTexture()), 0xFF9CFF00u);
    // All made: a second call makes nothing more.
    m_Log.Clear();
    // Keeping the old pointer proves that the second call leaves the texture in place, and the
    // empty log shows that no format is checked again.
    IDirect3DTexture8* depth = m_Manager->GetDepthTexture();
    EXPECT_TRUE(m_Manager->CreateDepthShadowMap());
    EXPECT_EQ(m_Manager->GetDepthTexture(), depth);
    EXPECT_EQ(m_Log.Text(), "");
}

TEST_F(ShadowsTest, FormatsAreTriedInOrderAndAFailedCheckTurnsShadowsOffForGood)
{
    Open();
    D3D8::RecordingSetup& setup = m_Rig.Setup();
    setup.SetFormatSupported(D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, false);
    // Refuses every depth format the manager tries, in the order the log below expects, so the
    // whole candidate list is walked before the call fails.
    for (D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X4S4,
                             D3DFMT_D16_LOCKABLE})
        setup.SetFormatSupported(D3DUSAGE_DEPTHSTENCIL, format, false);
    EXPECT_FALSE(m_Manager->CreateDepthShadowMap());
    EXPECT_EQ(m_Log.Text(), "DEBUG> Checking for shadow render target D3DFMT_A8R8G8B8... Failed.\n"
                            "DEBUG> Checking for shadow render target D3DFMT_X8R8G8B8... Ok.\n"
                            "DEBUG> Checking for shadow depth target D3DFMT_D24S8... Failed.\n"
                            "DEBUG> Checking for shadow depth target D3DFMT_D32... Failed.\n"
                            "DEBUG> Checking for shadow depth target D3DFMT_D24X8... Failed.\n"
                            "DEBUG> Checking for shadow depth target D3DFMT_D16... Failed.\n"
                            "DEBUG> Checking for shadow depth target D3DFMT_D15S1... Failed.\n"
                            "DEBUG> Checking for shadow depth target D3DFMT_D24X4S4... Failed.\n"
                            "DEBUG> Checking for shadow depth target D3DFMT_D16_LOCKABLE... Failed.\n"
                            "DEBUG > DisplayManager failed check for depth target\n");
    m_Manager->SetCastShadow(true);
    // The request made just above is ignored: once a check has failed, SetCastShadow(true) no
    // longer has an effect.
    EXPECT_FALSE(m_Manager->GetCastShadow());

    // A second call completes what is missing, the render target made before stays.
    IDirect3DTexture8* colorTarget = m_Manager->GetColorTargetTexture();
    ASSERT_NE(colorTarget, nullptr);
    // D16 is fourth in the list, so the retry still has to pass over the three refused formats
    // before it.
    setup.SetFormatSupported(D3DUSAGE_DEPTHSTENCIL, D3DFMT_D16, true);
    m_Log.Clear();
    EXPECT_TRUE(m_Manager->CreateDepthShadowMap());
    EXPECT_EQ(m_Manager->GetColorTargetTexture(), colorTarget);
    unsigned size = 0;
    EXPECT_EQ(LevelFormat(m_Manager->GetDepthTexture(), &size), D3DFMT_D16);
    EXPECT_EQ(size, 1024u);
    // No render target message means the existing colour target was reused without another format
    // check.
    EXPECT_EQ(m_Log.Text().find("render target"), std::string::npos);
    EXPECT_NE(m_Manager->GetShadowColorTexture(), nullptr);
    m_Manager->SetCastShadow(true);
    // Even a fully successful retry does not lift the switch-off from the first failure; the
    // targets exist but shadows stay off.
    EXPECT_FALSE(m_Manager->GetCastShadow());
}

TEST_F(ShadowsTest, WithoutARenderTargetOrTheTemporaryRegisterThereAreNoShadows)
{
    Open();
    D3D8::RecordingSetup& setup = m_Rig.Setup();
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8})
        setup.SetFormatSupported(D3DUSAGE_RENDERTARGET, format, false);
    // Turned on and confirmed beforehand, so the false read after the failed creation can only
    // come from that failure.
    m_Manager->SetCastShadow(true);
    EXPECT_TRUE(m_Manager->GetCastShadow());
    EXPECT_FALSE(m_Manager->CreateDepthShadowMap());
    EXPECT_NE(m_Log.Text().find("DEBUG> Checking for shadow render target D3DFMT_R8G8B8... Failed.\n"
                                "DEBUG > DisplayManager failed check for render target\n"),
              std::string::npos);
    EXPECT_FALSE(m_Manager->GetCastShadow());
    // The colour target is settled first, so its failure ends the creation before a depth texture
    // is made.
    EXPECT_EQ(m_Manager->GetDepthTexture(), nullptr);
}

TEST_F(ShadowsTest, WithoutTheTemporaryRegisterThereAreNoShadows)
{
    // Clears one capability bit and keeps the others, so the missing temporary register is the
    // only difference from a device on which creation succeeds.
    m_Rig.Setup().Caps(D3DDEVTYPE_HAL).PrimitiveMiscCaps &= ~D3DPMISCCAPS_TSSARGTEMP;
    Open();
    m_Manager->SetCastShadow(true);
    EXPECT_FALSE(m_Manager->CreateDepthShadowMap());
    EXPECT_NE(m_Log.Text().find("DEBUG> D3DTA_TEMP required by shadow not present, shadow disabled.\n"),
              std::string::npos);
    EXPECT_EQ(m_Manager->GetShadowColorTexture(), nullptr);
    EXPECT_FALSE(m_Manager->GetCastShadow());
}

TEST_F(ShadowsTest, TheFrameDrawsTheCastersFromTheLightThenTheReceiversThroughTheMap)
{
    // Two blend matrices bring in the vertex shaders, so the shadow matrices must reach both the
    // texture transforms and the shader constants, and the loop below can compare the two paths.
    Open(2);
    ASSERT_TRUE(m_Rig.Renderer().HasVertexShader());
    SetUpShadows();
    // MakeLookat takes the target first and the eye second; inverting that placement gives the
    // view. It is no plain axis-aligned view, so a light view left on the device would be noticed
    // in the receiver's draw.
    const Math::Mat4 cameraView =
        Math::Mat4::MakeLookat(Math::Vec3(0, 0, 10), Math::Vec3(3, 4, -20), Math::V3_Z).InversedRotTrans();
    m_Rig.Renderer().SetViewTransform(cameraView);
    DrawFrame();

    const auto draws = m_Rig.Draws();
    ASSERT_EQ(draws.size(), 2u);
    const D3D8::DeviceState& caster = *draws[0]->state;
    const D3D8::DeviceState& receiver = *draws[1]->state;
    // The scene was ended and begun again around the caster pass, whose depths were cleared first.
    EXPECT_EQ(Count(D3D8::LoggedCall::EndScene), 2u);
    EXPECT_EQ(Count(D3D8::LoggedCall::BeginScene), 2u);
    ASSERT_EQ(Count(D3D8::LoggedCall::Clear), 1u);
    for (const D3D8::LoggedEntry& entry : m_Rig.Recorder().Log())
    {
        if (entry.call == D3D8::LoggedCall::Clear)
        {
            // An exact match, so a clear that also touched colour or stencil would fail.
            EXPECT_EQ(entry.clearFlags, DWORD(D3DCLEAR_ZBUFFER));
        }
    }
    // The caster: depth only, into the shadow target, the caster's own matrix although it is out of view.
    EXPECT_NE(caster.renderTarget, receiver.renderTarget);
    EXPECT_EQ(caster.RenderState(D3DRS_COLORWRITEENABLE), 0u);
    EXPECT_EQ(caster.RenderState(D3DRS_LIGHTING), 0u);
    EXPECT_EQ(caster.RenderState(D3DRS_SHADEMODE), DWORD(D3DSHADE_FLAT));
    // Row 3 holds the translation, and -50 is the z given to the caster in DrawFrame.
    EXPECT_FLOAT_EQ(caster.world[0].m[3][2], -50.0f);
    // The receiver: the camera's view again, with colour and the map on stages 1 to 4, the colour on 5.
    EXPECT_EQ(std::memcmp(receiver.view.m, cameraView.m, sizeof(cameraView.m)), 0);
    EXPECT_EQ(receiver.RenderState(D3DRS_COLORWRITEENABLE), 0x0Fu);
    for (int stage = 1; stage <= 4; ++stage)
        EXPECT_EQ(receiver.textures[stage], m_Manager->GetDepthTexture()) << stage;
    EXPECT_EQ(receiver.textures[5], m_Manager->GetShadowColorTexture());

    // By hand: the light looks from the box's centre back along the light through the box's diagonal
    // d; texture u, v of a point are 0.5 + x / d and 0.5 - y / d in the light's frame, plus the stage's
    // half-texel offset, and its depth is its distance past the near plane over d, scaled and biased.
    const Math::Vec3 centre(0.0f, 0.0f, 0.0f);
    // Serves as width, height and depth range of the light's volume, so the box fits whatever the
    // light's direction.
    const float d = (kSceneBox.max - kSceneBox.min).Length();
    Math::Vec3 light(-0.5f, -0.5f, -0.3f);
    light.Normalize();
    // The extra 1 is the near plane's distance. The centre lies d / 2 + 1 from the eye, hence d /
    // 2 past the near plane, which gives the depth 0.5 expected for it.
    const Math::Vec3 eye = centre - light * (d * 0.5f + 1.0f);
    const Math::Mat4 frame = Math::Mat4::MakeLookat(centre, eye, Math::V3_Z);
    // Half a texel of the 1024 map. The four stages sample at the corners of a square one texel
    // wide around the exact position, going round from the upper left.
    const float half = 0.5f / 1024.0f;
    const float offsets[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    // Each point after the centre moves along one axis of the light's frame. A step of d / 4 to
    // the right gives u = 0.75, d / 8 upwards gives v = 0.5 - 0.125 = 0.375, and d / 4 along the
    // light gives depth 0.75.
    const Math::Vec3 points[] = {centre, centre + frame.GetVector(0) * (d / 4),
                                 centre + frame.GetVector(1) * (d / 8), centre + light * (d / 4)};
    const float expected[4][3] = {
        {0.5f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.5f}, {0.5f, 0.375f, 0.5f}, {0.5f, 0.5f, 0.75f}};
    for (int stage = 0; stage < 4; ++stage)
    {
        const D3DMATRIX& cameraToShadow = receiver.textureTransforms[1 + stage];
        Math::Mat4 worldToShadow;
        for (int r = 0; r < 4; ++r)
        {
            // The constants hold the matrix transposed, one column per register, so register 22 +
            // 4 * stage + c supplies column c. Stage 3 ends at register 37.
            for (int c = 0; c < 4; ++c)
                worldToShadow.m[r][c] = receiver.shaderConstants[22 + 4 * stage + c][r];
        }
        D3DMATRIX worldToShadowDevice;
        std::memcpy(worldToShadowDevice.m, worldToShadow.m, sizeof(worldToShadow.m));
        for (int p = 0; p < 4; ++p)
        {
            const Math::Vec4 inCamera = Math::Vec4(points[p], 1.0f) * cameraView;
            // The texture transform starts from camera space and the shader matrix from world
            // space, yet both must land on the same shadow coordinates.
            for (const Math::Vec4& shadow :
                 {Transform(inCamera.ToVec3(), cameraToShadow), Transform(points[p], worldToShadowDevice)})
            {
                EXPECT_NEAR(shadow.x, expected[p][0] + offsets[stage][0], 1e-4f) << stage << " " << p;
                EXPECT_NEAR(shadow.y, expected[p][1] + offsets[stage][1], 1e-4f) << stage << " " << p;
                // For the centre this is 0.5 * 16777216 - 70000 = 8318608. The tolerance of 16 is
                // about a millionth of the full range and leaves room for float rounding.
                EXPECT_NEAR(shadow.z, expected[p][2] * 16777216.0f - 70000.0f, 16.0f) << stage << " " << p;
                // A w of 1 for all points shows the light's projection is orthographic, so no
                // perspective divide alters the coordinates.
                EXPECT_NEAR(shadow.w, 1.0f, 1e-5f) << stage << " " << p;
            }
        }
    }

    // Unbound: no textures, each stage on its own coordinates without a transform.
    const auto after = StatesAfter();
    for (DWORD stage = 1; stage <= 4; ++stage)
    {
        EXPECT_EQ(after->textures[stage], nullptr) << stage;
        EXPECT_EQ(after->StageState(stage, D3DTSS_TEXCOORDINDEX), stage);
        EXPECT_EQ(after->StageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_DISABLE));
    }
    EXPECT_EQ(after->textures[5], nullptr);
}

TEST_F(ShadowsTest, WithoutAVertexShaderTheShadowMatricesStayOutOfTheConstants)
{
    Open();
    ASSERT_FALSE(m_Rig.Renderer().HasVertexShader());
    SetUpShadows();
    DrawFrame();
    const auto draws = m_Rig.Draws();
    ASSERT_EQ(draws.size(), 2u);
    // These sixteen registers are where the frame test finds its four world to shadow matrices.
    for (int reg = 22; reg < 38; ++reg)
        EXPECT_EQ(draws[1]->state->shaderConstants[reg][0], 0.0f) << reg;
}

// Covers three ways to lose the caster pass. In each the receiver must still be drawn, without the
// map and with colour writes on.
TEST_F(ShadowsTest, FramesWithoutShadowPassesDrawTheMainListAlone)
{
    struct Case
    {
        const char* name;
        bool cast;
        bool emptyBox;
        bool targetFails;
    };
    const Case cases[] = {{"shadows not cast", false, false, false},
                          {"an empty scene box", true, true, false},
                          {"a failed switch to the shadow target", true, false, true}};
    Open();
    SetUpShadows();
    for (const Case& c : cases)
    {
        m_Manager->SetCastShadow(c.cast);
        m_Manager->SetSceneAABB(c.emptyBox ? Math::AABB() : kSceneBox);
        // The failure is armed for a single call, so the switch to the shadow target fails while
        // later target changes work normally.
        if (c.targetFails)
            m_Rig.Setup().FailCall(D3D8::Call::SetRenderTarget, E_FAIL, 1);
        // Empties the lists, so entries queued by the preceding case do not add to this one's draw
        // count.
        m_Manager->Clear();
        DrawFrame();
        // Removes a failure that was not used up, so it cannot reach the next case.
        m_Rig.Setup().ClearFailures();
        const auto draws = m_Rig.Draws();
        ASSERT_EQ(draws.size(), 1u) << c.name;
        EXPECT_EQ(draws[0]->state->textures[1], nullptr) << c.name;
        EXPECT_EQ(draws[0]->state->RenderState(D3DRS_COLORWRITEENABLE), 0x0Fu) << c.name;
        EXPECT_EQ(Count(D3D8::LoggedCall::Clear), 0u) << c.name;
        // A frame that began no caster pass ends and begins no scene.
        if (!c.targetFails)
        {
            EXPECT_EQ(Count(D3D8::LoggedCall::EndScene), 0u) << c.name;
        }
        // Unlike a failed format check, a failed switch to the target costs only this frame: the
        // cast setting stays as it was.
        EXPECT_EQ(m_Manager->GetCastShadow(), c.cast) << c.name;
    }
}
