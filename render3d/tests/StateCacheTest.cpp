/*
 * Checks how the render manager sends state to a Direct3D 8 device, by drawing through a rig that
 * records the device states in force at each draw. A test sets something on the renderer, draws,
 * and compares the recorded state. Where a test writes to the device directly, the renderer's
 * cache does not learn of it, so a value that survives the next draw was not sent again. One
 * fixture runs with the rig's default capabilities; the other lowers a capability so that vertex
 * shader constants can be checked. Both bind a material in SetUp, because without a current
 * material nothing is drawn.
 */
#include "Scroll.h"

#include "New3D/DX8Material.h"
#include "New3D/MaterialData.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using RenderTest::kLitQuad;
using RenderTest::RenderRig;

namespace
{

// Tests that change the pass data of a material made here or by hand do so before calling Restore
// and binding it.
std::unique_ptr<New3D::DX8Material> MakeMaterial(int passes = 1)
{
    return std::make_unique<New3D::DX8Material>(new New3D::MaterialData(1, passes, "test"));
}

Math::Mat4 MovedBy(float x, float y, float z)
{
    Math::Mat4 m;
    m.SetPosition(Math::Vec3(x, y, z));
    return m;
}

// Compares the bytes of the 4 x 4 floats, 64 in all, with no tolerance and no transposing. Even
// 0.0 against -0.0 counts as a difference, so this suits matrices that are copied to the device
// and not computed on the way.
bool SameStateMatrix(const D3DMATRIX& device, const Math::Mat4& m)
{
    return std::memcmp(device.m, m.m, sizeof(device.m)) == 0;
}

class StateCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a rig that did not open.
        ASSERT_TRUE(m_Rig.Open());
        m_Material = MakeMaterial();
        Renderer().SetCurrentMaterial(m_Material.get(), 1.0f);
    }

    New3D::DX8RenderManager& Renderer() { return m_Rig.Renderer(); }
    IDirect3DDevice8* Device() { return m_Rig.Device(); }

    // Draws a quad and returns the device states it was drawn with.
    const D3D8::DeviceState& Draw(const Math::Mat4* world = &Math::Mat4::Identity)
    {
        Renderer().DrawPrimitive(New3D::PrimitiveType::TriangleList, 2, kLitQuad, world, false);
        // The last draw is the one returned, so with a material of several passes this is the
        // state of its last pass. The earlier passes have to be looked up in the rig's list.
        const auto draws = m_Rig.Draws();
        // A fatal assertion cannot be used in a function that returns a value, hence the
        // expectation here.
        EXPECT_FALSE(draws.empty());
        return *draws.back()->state;
    }

    // Members are destroyed in reverse order: the material goes first, while the rig still exists,
    // and the log capture goes last, so it covers the rig's whole life.
    TestSupport::LogCapture m_Log;
    RenderRig m_Rig;
    std::unique_ptr<New3D::DX8Material> m_Material;
};

// States changed on the device behind the renderer's back show what the renderer did not send again.
TEST_F(StateCacheTest, SendsOnlyWhatChanged)
{
    const Math::Mat4 firstView = MovedBy(1, 2, 3);
    Renderer().SetViewTransform(firstView);
    // This draw brings device and cache into agreement. Without it the values written below could
    // be overwritten by the first full send, and the test would say nothing about caching.
    Draw();

    // A zero matrix cannot come from MovedBy(1, 2, 3), so finding it at the draw proves that the
    // view was not sent again.
    const D3DMATRIX poked = D3DMATRIX{};
    Device()->SetTransform(D3DTS_VIEW, &poked);
    Device()->SetRenderState(D3DRS_AMBIENT, 0x12345678);
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Device()->SetRenderState(D3DRS_COLORWRITEENABLE, 0x1);
    // The renderer has not been told of light 5. It stays on until something makes the renderer
    // send its lights.
    Device()->LightEnable(5, TRUE);
    Renderer().SetViewTransform(firstView); // the same: nothing to send
    const D3D8::DeviceState& unchanged = Draw();
    EXPECT_EQ(std::memcmp(&unchanged.view, &poked, sizeof(poked)), 0);
    EXPECT_EQ(unchanged.RenderState(D3DRS_AMBIENT), 0x12345678u);
    EXPECT_EQ(unchanged.RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(unchanged.RenderState(D3DRS_COLORWRITEENABLE), 0x1u);
    EXPECT_TRUE(unchanged.lights.at(5).enabled);

    const Math::Mat4 secondView = MovedBy(4, 5, 6);
    // A changed view sends the transform alone: the ambient colour and cull mode written above
    // must still be there.
    Renderer().SetViewTransform(secondView);
    const D3D8::DeviceState& transforms = Draw();
    EXPECT_TRUE(SameStateMatrix(transforms.view, secondView));
    EXPECT_EQ(transforms.RenderState(D3DRS_AMBIENT), 0x12345678u);
    EXPECT_EQ(transforms.RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));

    // Red and alpha at 1.0 pack to 0xFFFF0000, which must replace the 0x12345678 written to the
    // device.
    Renderer().SetAmbientColor(Math::Color(1.0f, 0.0f, 0.0f, 1.0f));
    // A new light count sends the enable flags too, for unused slots as well: light 0 goes on and
    // the stray light 5 goes off.
    Renderer().SetNumUsedLightSlots(1);
    Renderer().SetColorWriteEnable(0x0F);
    const D3D8::DeviceState& lighting = Draw();
    EXPECT_EQ(lighting.RenderState(D3DRS_AMBIENT), 0xFFFF0000u);
    EXPECT_EQ(lighting.RenderState(D3DRS_COLORWRITEENABLE), 0x1u); // 0x0F was already the cached mask
    EXPECT_TRUE(lighting.lights.at(0).enabled);
    EXPECT_FALSE(lighting.lights.at(5).enabled);
    // The cull mode belongs to the material pass, and that has not been bound again since the
    // first draw.
    EXPECT_EQ(lighting.RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
}

// The cull mode serves as the witness. Binding the pass sets D3DCULL_CW, so a D3DCULL_CCW written
// to the device survives just as long as the pass is not bound again.
TEST_F(StateCacheTest, BindsTheSameMaterialPassOnce)
{
    Draw();
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Renderer().SetCurrentMaterial(m_Material.get(), 1.0f);
    EXPECT_EQ(Draw().RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));

    // This material has the same contents as the first but is another object, and that is enough
    // to bind it.
    auto other = MakeMaterial();
    Renderer().SetCurrentMaterial(other.get(), 1.0f);
    EXPECT_EQ(Draw().RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));

    // Every debug switch rebinds.
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Renderer().SetDrawNormals(true);
    EXPECT_EQ(Draw().RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
}

TEST_F(StateCacheTest, EveryPassIsBoundAndDrawn)
{
    auto twoPasses = MakeMaterial(2);
    // The passes get different cull modes so that their draws can be told apart: pass 0 keeps
    // D3DCULL_CW.
    twoPasses->GetData()->passes[1].cullType = New3D::RenderStates::CullType::None;
    twoPasses->Restore();
    Renderer().SetCurrentMaterial(twoPasses.get(), 1.0f);
    // Clearing the log makes the indices below start at this material: draws 0 and 1 are the first
    // call, 2 and 3 the second.
    m_Rig.Recorder().ClearLog();
    Draw();
    const auto draws = m_Rig.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->state->RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(draws[1]->state->RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    // The next draw starts at pass 0 again, which differs from the cached pass.
    EXPECT_EQ(Draw().RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    // Draw 2 is pass 0 of the second call. It must undo the D3DCULL_NONE that pass 1 left on the
    // device.
    EXPECT_EQ(m_Rig.Draws()[2]->state->RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
}

TEST_F(StateCacheTest, BlendFactorBelowOneDrawsTranslucently)
{
    Renderer().SetCurrentMaterial(m_Material.get(), 0.5f);
    const D3D8::DeviceState& translucent = Draw();
    EXPECT_EQ(translucent.RenderState(D3DRS_ALPHABLENDENABLE), 1u);
    // Depth writes are off so that a translucent surface does not hide what is drawn behind it
    // later.
    EXPECT_EQ(translucent.RenderState(D3DRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(translucent.RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(translucent.RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    // Alpha is texture times diffuse. With an opaque texel and a diffuse alpha of 0.5 the result
    // is 0.5, so source and destination each contribute half.
    EXPECT_EQ(translucent.StageState(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(translucent.StageState(0, D3DTSS_ALPHAARG1), D3DTA_TEXTURE);
    EXPECT_EQ(translucent.StageState(0, D3DTSS_ALPHAARG2), D3DTA_DIFFUSE);
    EXPECT_FLOAT_EQ(translucent.material.Diffuse.a, 0.5f);

    // The material is the same object as in the draw before. The changed factor alone must get it
    // bound again, or the blending states would stay on.
    Renderer().SetCurrentMaterial(m_Material.get(), 1.0f);
    const D3D8::DeviceState& opaque = Draw();
    EXPECT_EQ(opaque.RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(opaque.RenderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_FLOAT_EQ(opaque.material.Diffuse.a, 1.0f);
}

TEST_F(StateCacheTest, LightsConvertByTheirFlags)
{
    New3D::LightData* slots = Renderer().GetLightSlots();
    // The flags choose the light type: direction and position give a spot, position alone a point
    // light, direction alone a directional light.
    slots[0].Flags = New3D::LightData::HasDirection | New3D::LightData::HasPosition;
    // The cosine becomes an angle: acos(0.5) is pi / 3. Theta and Phi both get it, so the inner
    // and outer cone coincide.
    slots[0].ConeCosine = 0.5f;
    slots[0].Position[1] = 2.0f;
    slots[0].Direction[2] = 1.0f;
    slots[0].Attenuation[1] = 0.25f;
    slots[1].Flags = New3D::LightData::HasPosition | New3D::LightData::Negative;
    // 0x80 is 128, and 128 / 255 is about 0.502. The Negative flag flips the sign of the colour,
    // alpha included: 0xFF becomes -1.
    slots[1].Diffuse = 0xFF808080;
    slots[2].Flags = New3D::LightData::HasDirection;
    slots[2].Direction[0] = -1.0f;
    slots[2].Diffuse = 0x80FF0000;
    Renderer().SetNumUsedLightSlots(3);
    // The slots were written in place through the pointer, not through a setter, so the renderer
    // is told here that they changed.
    Renderer().UpdateLights();
    const D3D8::DeviceState& state = Draw();

    const D3DLIGHT8& spot = state.lights.at(0).light;
    EXPECT_EQ(spot.Type, D3DLIGHT_SPOT);
    EXPECT_FLOAT_EQ(spot.Theta, static_cast<float>(M_PI / 3));
    EXPECT_FLOAT_EQ(spot.Phi, static_cast<float>(M_PI / 3));
    EXPECT_FLOAT_EQ(spot.Range, 10000.0f);
    EXPECT_FLOAT_EQ(spot.Falloff, 1.0f);
    EXPECT_FLOAT_EQ(spot.Position.y, 2.0f);
    EXPECT_FLOAT_EQ(spot.Direction.z, 1.0f);
    EXPECT_FLOAT_EQ(spot.Attenuation1, 0.25f);

    const D3DLIGHT8& negative = state.lights.at(1).light;
    EXPECT_EQ(negative.Type, D3DLIGHT_POINT);
    EXPECT_NEAR(negative.Diffuse.r, -0.502f, 0.001f);
    EXPECT_FLOAT_EQ(negative.Diffuse.a, -1.0f);

    const D3DLIGHT8& directional = state.lights.at(2).light;
    EXPECT_EQ(directional.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(directional.Direction.x, -1.0f);
    // The range of 10000 that the spot light received is not given to a light without a position.
    EXPECT_FLOAT_EQ(directional.Range, 0.0f);
    EXPECT_FLOAT_EQ(directional.Diffuse.r, 1.0f);
    EXPECT_NEAR(directional.Diffuse.a, 128.0f / 255.0f, 1e-6f);
    // The count is tested first because at() throws for a light the device has no entry for. Slots
    // 0 to 2 must be on and 3 to 7 off or absent.
    for (DWORD n = 0; n < 8; ++n)
        EXPECT_EQ(state.lights.count(n) && state.lights.at(n).enabled, n < 3) << n;
}

TEST_F(StateCacheTest, UsedLightSlotsStopAtEight)
{
    // A count above the limit is cut to 8 and not refused, so the last light in use is slot 7.
    Renderer().SetNumUsedLightSlots(12);
    EXPECT_EQ(Renderer().GetNumUsedLightSlots(), 8u);
    Renderer().UpdateLights();
    EXPECT_TRUE(Draw().lights.at(7).enabled);
}

TEST_F(StateCacheTest, LightingOffOverridesTheMaterial)
{
    // No material is bound between the two switches, so the change must reach the device by itself
    // at the next draw.
    Renderer().SetLightingEnabled(false);
    EXPECT_EQ(Draw().RenderState(D3DRS_LIGHTING), 0u);
    Renderer().SetLightingEnabled(true);
    EXPECT_EQ(Draw().RenderState(D3DRS_LIGHTING), 1u);
}

TEST_F(StateCacheTest, ColouredDrawsAreUnlitAndLeaveLightingOn)
{
    const New3D::DXDefaultVertices::Colored triangle[3] = {
        {0, 0, 0, 0xFFFFFFFF, 0, 0}, {0, 1, 0, 0xFFFFFFFF, 0, 0}, {1, 1, 0, 0xFFFFFFFF, 0, 0}};
    Renderer().DrawPrimitive(New3D::PrimitiveType::TriangleList, 1, triangle, nullptr, false);
    const D3D8::DeviceState& state = *m_Rig.Draws().back()->state;
    EXPECT_EQ(state.RenderState(D3DRS_LIGHTING), 0u);
    // Direct3D 8 takes a vertex format code through the same call as a vertex shader handle, so
    // the recorded shader value is the format.
    EXPECT_EQ(state.vertexShader, New3D::DXDefaultVertices::Colored::FVF);
    // Starting from 0 makes sure that the 1 expected below was read from the device. Lighting has
    // to be back on right after the unlit draw, before another draw is made.
    DWORD lighting = 0;
    Device()->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, 1u);
}

TEST_F(StateCacheTest, NullWorldKeepsThePreviousTransform)
{
    const Math::Mat4 world = MovedBy(7, 0, 0);
    Draw(&world);
    // A null world means that the transform is left alone, so the translation by 7 from the draw
    // before is still in force.
    EXPECT_TRUE(SameStateMatrix(Draw(nullptr).world[0], world));
}

TEST_F(StateCacheTest, IndexedDrawsReadSixteenBitIndicesOnlyForSizeTwo)
{
    const std::uint32_t wide[3] = {0, 1, 2};
    const std::uint16_t narrow[3] = {0, 1, 2};
    for (unsigned size : {2u, 4u, 1u})
    {
        // Size 1 is treated like size 4: whatever is not 2 is read as 32-bit indices. The wide
        // array is therefore passed for it, since a narrower buffer would be read past its end.
        const void* indices = size == 2 ? static_cast<const void*>(narrow) : wide;
        Renderer().DrawIndexedPrimitive(New3D::PrimitiveType::TriangleList, 1, kLitQuad, 3, indices, size,
                                        nullptr, false);
        EXPECT_EQ(m_Rig.Draws().back()->indexFormat, size == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32) << size;
    }
}

TEST_F(StateCacheTest, ViewportInPixelsOfTheDisplay)
{
    // Origin and size are fractions of the 640 x 480 display: 0.25 * 640 = 160, 0.5 * 480 = 240
    // and 0.5 * 640 = 320. The getter gives the fractions back, not pixels.
    Renderer().SetViewport(Math::Vec2(0.25f, 0.5f), Math::Vec2(0.5f, 0.5f));
    const D3DVIEWPORT8& viewport = Draw().viewport;
    EXPECT_EQ(viewport.X, 160u);
    EXPECT_EQ(viewport.Y, 240u);
    EXPECT_EQ(viewport.Width, 320u);
    EXPECT_EQ(viewport.Height, 240u);
    Math::Vec2 origin, size;
    Renderer().GetViewport(origin, size);
    EXPECT_EQ(origin, Math::Vec2(0.25f, 0.5f));
}

TEST_F(StateCacheTest, ForcedDepthOffHoldsAgainstTheMaterial)
{
    Renderer().ForceZBufferDisable(true);
    // The starting value differs from the expected one, so the read must have worked. There has
    // been no draw yet: forcing depth off acts on the device at once.
    DWORD value = 1;
    Device()->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, 0u);
    Renderer().SetCurrentMaterial(MakeMaterial().get(), 1.0f);
    Renderer().SetCurrentMaterial(m_Material.get(), 1.0f);
    const D3D8::DeviceState& state = Draw();
    // Three states work together here: no depth test, no depth writes, and a comparison that
    // passes everything. Binding a material must not bring its own values back.
    EXPECT_EQ(state.RenderState(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(state.RenderState(D3DRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(state.RenderState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_ALWAYS));
    Renderer().ForceZBufferDisable(false);
    // Releasing the override also takes effect without a draw.
    Device()->GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCMP_LESSEQUAL));
}

// Binding a pass sets the material's own shade mode; the cached mode is sent when it changes.
TEST_F(StateCacheTest, ShadeModeAndColourWrite)
{
    // This draw binds the pass first. Otherwise the binding would happen in the second draw and
    // the material's own shade mode would be in play there.
    Draw();
    // Phong is neither the mode set next nor the one expected, so the flat mode found at the draw
    // must have been sent.
    Device()->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_PHONG);
    Renderer().SetShadeMode(New3D::ShadeMode::Flat);
    // Unlike 0x0F, which is the cached mask from the start, 0x3 is a change and has to reach the
    // device.
    Renderer().SetColorWriteEnable(0x3);
    const D3D8::DeviceState& state = Draw();
    EXPECT_EQ(state.RenderState(D3DRS_SHADEMODE), static_cast<DWORD>(D3DSHADE_FLAT));
    EXPECT_EQ(state.RenderState(D3DRS_COLORWRITEENABLE), 0x3u);
    EXPECT_EQ(Renderer().GetShadeMode(), New3D::ShadeMode::Flat);
}

TEST_F(StateCacheTest, FogIsNeverSent)
{
    Renderer().SetFogEnabled(true);
    Renderer().SetFogParams(1.0f, 2.0f, Math::Color(1, 0, 0, 1));
    // The renderer remembers the setting and reports it, yet the device is drawn with fog off.
    EXPECT_TRUE(Renderer().GetFogEnabled());
    EXPECT_EQ(Draw().RenderState(D3DRS_FOGENABLE), 0u);
}

TEST_F(StateCacheTest, ShadowDirectionIsFixed)
{
    Renderer().SetShadowDirection(Math::Vec3(1, 0, 0));
    // The setter has no effect on what the getter returns: the direction stays straight down.
    EXPECT_EQ(Renderer().GetShadowDirection(), Math::Vec3(0, -1, 0));
}

TEST_F(StateCacheTest, FrustumIgnoresItsFirstTwoValues)
{
    Renderer().SetProjectionTransform(Math::Mat4::MakeProj(1.0f, 1.0f, 1.0f, 100.0f));
    Renderer().UpdateFrustum(1.0f, 2.0f, 1.0f, 100.0f);
    // The frustum is copied, so the second update cannot alter the planes it is compared with. The
    // last two arguments stay at 1 and 100 while the first two change.
    const Math::Frustum first = Renderer().GetFrustum();
    Renderer().UpdateFrustum(30.0f, 40.0f, 1.0f, 100.0f);
    for (int plane = 0; plane < Math::Frustum::PlaneCount; ++plane)
        EXPECT_EQ(*first.GetPlanePointer(plane), *Renderer().GetFrustum().GetPlanePointer(plane));
}

TEST_F(StateCacheTest, NullMaterialIsRefused)
{
    Renderer().SetCurrentMaterial(nullptr, 1.0f);
    // The refused call leaves the earlier material current and logs an error, so drawing can go
    // on.
    EXPECT_EQ(Renderer().GetCurrentMaterial(), m_Material.get());
    EXPECT_TRUE(m_Log.Contains("ERROR> "));
}

TEST_F(StateCacheTest, NothingIsDrawnWithoutACurrentMaterial)
{
    // Ending a frame drops the current material, so one has to be set again before the next frame
    // draws.
    Renderer().EndFrame();
    EXPECT_EQ(Renderer().GetCurrentMaterial(), nullptr);
    m_Rig.Recorder().ClearLog();
    Renderer().DrawPrimitive(New3D::PrimitiveType::TriangleList, 2, kLitQuad, nullptr, false);
    EXPECT_TRUE(m_Rig.Draws().empty());
}

TEST_F(StateCacheTest, AnimatedMaterialUpdatesOncePerFrameItWasUsedIn)
{
    auto animated = std::make_unique<New3D::DX8Material>(new New3D::MaterialData(2, 1, "animated"));
    New3D::MaterialPassData& pass = animated->GetData()->passes[0];
    auto* scroll = new New3D::Scroll;
    // The scroll moves 0.5 a second in x, so an update of 500 milliseconds adds 0.25.
    scroll->InitFrom(System::TString("(0.5,0)"));
    pass.tcEffects = new New3D::TCEffect* [1] { scroll };
    // The count must match the length of the array allocated above.
    pass.numTcEffects = 1;
    pass.tcMatrix = new Math::Mat4;
    animated->Restore();
    ASSERT_TRUE(animated->NeedsUpdate());

    // A new material's tag equals the first frame number: it is not queued in that frame.
    Renderer().SetCurrentMaterial(animated.get(), 1.0f);
    Renderer().MaterialsUpdate(500.0f);
    EXPECT_FLOAT_EQ(scroll->offset.x, 0.0f);

    // Switching back and forth makes each bind a real change. Ten uses in one frame must still
    // give one update: 0.25, not 2.5.
    for (int i = 0; i < 10; ++i)
    {
        Renderer().SetCurrentMaterial(animated.get(), 1.0f);
        Renderer().SetCurrentMaterial(m_Material.get(), 1.0f);
    }
    Renderer().MaterialsUpdate(500.0f);
    EXPECT_FLOAT_EQ(scroll->offset.x, 0.25f);
    Renderer().MaterialsUpdate(500.0f); // not used in this frame
    EXPECT_FLOAT_EQ(scroll->offset.x, 0.25f);
}

class ShaderConstantsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Too few blend matrices for indexed blending: the vs.1.1 device skins with shaders.
        m_Rig.Setup().Caps(D3DDEVTYPE_HAL).MaxVertexBlendMatrices = 2;
        ASSERT_TRUE(m_Rig.Open());
        // The tests below read shader constants, which mean something just when the renderer has
        // chosen its shader path.
        ASSERT_TRUE(m_Rig.Renderer().HasVertexShader());
        m_Material = MakeMaterial();
        m_Rig.Renderer().SetCurrentMaterial(m_Material.get(), 1.0f);
    }

    // No world matrix is passed, so the draw keeps the transform in force. The last draw is read
    // without a check, which relies on the material bound in SetUp.
    const D3D8::DeviceState& Draw()
    {
        m_Rig.Renderer().DrawPrimitive(New3D::PrimitiveType::TriangleList, 2, kLitQuad, nullptr, false);
        return *m_Rig.Draws().back()->state;
    }

    TestSupport::LogCapture m_Log;
    RenderRig m_Rig;
    std::unique_ptr<New3D::DX8Material> m_Material;
};

TEST_F(ShaderConstantsTest, OnlyTheFirstThreeLightsReachTheShader)
{
    New3D::LightData* slots = m_Rig.Renderer().GetLightSlots();
    for (int n = 0; n < 4; ++n)
    {
        slots[n].Flags = New3D::LightData::HasDirection;
        // Different directions, 1 to 4 in x, show which slot ended up in which register.
        slots[n].Direction[0] = static_cast<float>(n + 1);
        slots[n].Diffuse = 0xFF00FF00;
    }
    m_Rig.Renderer().SetNumUsedLightSlots(4);
    m_Rig.Renderer().UpdateLights();
    m_Rig.Renderer().SetAmbientColor(Math::Color(0.25f, 0.5f, 0.75f, 1.0f));
    const D3D8::DeviceState& state = Draw();
    // Each light takes four registers from 5 on: directions in 5, 9 and 13, diffuse colours in 7,
    // 11 and 15. A fourth light would begin at 17, where the ambient colour is.
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_FLOAT_EQ(state.shaderConstants[5 + 4 * n][0], static_cast<float>(n + 1));
        EXPECT_FLOAT_EQ(state.shaderConstants[7 + 4 * n][1], 1.0f); // diffuse green
    }
    EXPECT_FLOAT_EQ(state.shaderConstants[17][2], 0.75f);
    // The device's own lights are not bound by the shader's limit of three, so the fourth is still
    // sent there.
    for (DWORD n = 0; n < 4; ++n)
        EXPECT_TRUE(state.lights.at(n).enabled);
    EXPECT_FLOAT_EQ(state.lights.at(3).light.Direction.x, 4.0f);
}

TEST_F(ShaderConstantsTest, UnusedShaderLightsAreBlack)
{
    New3D::LightData* slots = m_Rig.Renderer().GetLightSlots();
    slots[1].Direction[1] = 3.0f;
    slots[1].Diffuse = 0xFFFFFFFF;
    m_Rig.Renderer().SetNumUsedLightSlots(1);
    const D3D8::DeviceState& state = Draw();
    // Slot 1 lies beyond the used count, but its direction is still copied to register 9. It is
    // the zero colour in register 11 that keeps it from adding light.
    EXPECT_FLOAT_EQ(state.shaderConstants[9][1], 3.0f);
    EXPECT_FLOAT_EQ(state.shaderConstants[11][0], 0.0f);
}

TEST_F(ShaderConstantsTest, ViewProjectionAndViewOrigin)
{
    const Math::Mat4 view = MovedBy(1, 2, 3);
    m_Rig.Renderer().SetViewTransform(view);
    const D3D8::DeviceState& state = Draw();
    // The matrix goes to registers 1 to 4 transposed, which lets a shader compute each output
    // component as one dot product with one register. No projection is set here, so the view alone
    // is expected.
    const Math::Mat4 transposed = view.Transposed();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(state.shaderConstants[1 + r][c], transposed(r, c));

    m_Rig.Renderer().SetViewOrg(Math::Vec3(4, 5, 6));
    float origin[4] = {};
    // The view origin is read straight from register 42 with no draw in between: setting it sends
    // it at once.
    m_Rig.Device()->GetVertexShaderConstant(42, origin, 1);
    EXPECT_FLOAT_EQ(origin[1], 5.0f);
}

} // namespace
