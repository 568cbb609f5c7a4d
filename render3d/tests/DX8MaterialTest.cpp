/*
 * Draws a lit quad with hand-filled materials and compares the Direct3D 8 state recorded for each
 * draw with what the material data asks for. A test fills a MaterialData, gives it to a
 * DX8Material and draws through the render manager; the rig's recorder keeps the device state
 * beside each draw, so a material of two passes yields two states to inspect. The fixture opens
 * the rig and adds the resource managers before a texture or material is made. Later tests change
 * the data, the effects or the device between steps, to pin down when the material's state blocks
 * must be recorded again.
 */
#include "AlphaBlend.h"
#include "Scroll.h"

#include "Math/Mat4.h"
#include "New3D/DX8Material.h"
#include "New3D/MaterialData.h"
#include "New3D/TextureManager.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using New3D::DX8Material;
using New3D::MaterialData;
using New3D::MaterialPassData;
using RenderTest::DataFolder;
using RenderTest::kLitQuad;
using RenderTest::RenderRig;
using RenderTest::Tga;
namespace RS = New3D::RenderStates;

namespace
{

// Members are destroyed in reverse order of declaration, so the rig goes before the data folder
// and the log capture. The materials are locals of the test bodies and are gone before these.
class DX8MaterialTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running on a rig that did not open.
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        // The two textures differ in their colour argument: glass has alpha 0x80 and solid has
        // 0xFF. The test of the stage 0 alpha operation rests on that difference.
        m_Data.Write("glass.tga", Tga(2, 2, 0x80FFFFFF, true));
        m_Data.Write("solid.tga", Tga(2, 2, 0xFFFFFFFF, true));
    }

    New3D::DX8RenderManager& Renderer() { return m_Rig.Renderer(); }

    // The tests hand the result to a material and do not delete it themselves, but some go on
    // reading through the pointer while that material lives.
    static MaterialData* Data(int passes) { return new MaterialData(1, passes, "material"); }

    System::EntityId Texture(const char* name)
    {
        return New3D::TextureManager::Inst()->LoadAndInstanciateBlocking(name, 0, 0);
    }

    // The states of each pass as the material draws a quad.
    std::vector<D3D8::DeviceState> DrawPasses(DX8Material& material, bool shadow = false)
    {
        // The log is emptied first, so the states returned belong to this quad alone, one for each
        // pass in drawing order.
        m_Rig.Recorder().ClearLog();
        Renderer().EndFrame(); // no material current: this one is bound whatever was before
        Renderer().SetCurrentMaterial(&material, 1.0f);
        Renderer().DrawPrimitive(New3D::PrimitiveType::TriangleList, 2, kLitQuad, nullptr, shadow);
        std::vector<D3D8::DeviceState> states;
        // Each state is copied out of the log, so a result can be kept while a later call clears
        // the log and draws again.
        for (const D3D8::LoggedEntry* draw : m_Rig.Draws())
            states.push_back(*draw->state);
        return states;
    }

    // Asks the device for its present value instead of looking at a recorded draw, for a test that
    // binds a pass without drawing anything.
    DWORD Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type)
    {
        DWORD value = 0;
        m_Rig.Device()->GetTextureStageState(stage, type, &value);
        return value;
    }

    TestSupport::LogCapture m_Log;
    DataFolder m_Data;
    RenderRig m_Rig;
};

// Direct3D 8 takes float states such as the mip bias as the raw bits in a DWORD, so a converted
// value would not match. For -0.5f the result is 0xBF000000. The copy through memcpy avoids
// reading a float through a DWORD pointer, which the aliasing rules forbid.
DWORD Bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The first pass moves many settings away from their defaults and the second changes just three.
// Checking both shows that each value reaches its device state and that the first pass leaves
// nothing behind in the second.
TEST_F(DX8MaterialTest, EachPassBecomesItsOwnDeviceState)
{
    MaterialData* data = Data(2);
    MaterialPassData& first = data->passes[0];
    // The flag is inverted on its way to the device: zDisable gives D3DRS_ZENABLE 0. It does not
    // touch depth writing, which stays at 1 until zWriteDisable is set, as in the second pass.
    first.zDisable = true;
    first.zBias = 3;
    first.zFunc = RS::Compare::Greater;
    first.uvGen = RS::UVGenerator::EnvCamSpaceReflect;
    first.addressU = RS::UVAddress::Clamp;
    first.addressV = RS::UVAddress::Mirror;
    first.borderColor = 0x11223344;
    first.magFilter = RS::Filter::Point;
    first.mipFilter = RS::Filter::None;
    first.mipMapLodBias = -0.5f;
    // Packed as alpha, red, green, blue: red 0xFF becomes 1.0 and alpha 0x80 becomes 128 / 255,
    // about 0.502, in the device material.
    first.shading.diffuseColor = 0x80FF0000;
    first.shading.specularCoef = 12.0f;
    first.shading.shader = RS::ShadingType::Phong;
    first.alphaTestEnable = true;
    first.alphaRef = 100;
    first.alphaFunc = RS::Compare::GreaterOrEqual;
    first.fillMode = RS::FillMode::Wire;
    first.lightDisable = true;
    first.sourceOp = RS::Operand::SrcAlpha;
    first.destOp = RS::Operand::InvSrcAlpha;
    first.cullType = RS::CullType::None;
    MaterialPassData& second = data->passes[1];
    second.zWriteDisable = true;
    second.uvGen = RS::UVGenerator::UV1;
    second.noSpecular = true;
    DX8Material material(data);

    const auto passes = DrawPasses(material);
    ASSERT_EQ(passes.size(), 2u);
    const D3D8::DeviceState& a = passes[0];
    EXPECT_EQ(a.RenderState(D3DRS_ZENABLE), 0u);
    EXPECT_EQ(a.RenderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(a.RenderState(D3DRS_ZBIAS), 3u);
    EXPECT_EQ(a.RenderState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_GREATER));
    // The pass has no texture, so stage 0 passes its second colour argument through instead of
    // modulating, and its alpha operation is off.
    EXPECT_EQ(a.textures[0], nullptr);
    EXPECT_EQ(a.StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(a.StageState(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(a.StageState(0, D3DTSS_ALPHAARG2), D3DTA_CURRENT);
    EXPECT_EQ(a.StageState(0, D3DTSS_RESULTARG), D3DTA_CURRENT);
    EXPECT_EQ(a.StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(a.StageState(0, D3DTSS_TEXCOORDINDEX), D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    // The generated reflection coordinates need a transform of two elements although the test sets
    // no uvMatrix. The second pass, which picks the vertex coordinate set UV1, leaves the
    // transform disabled.
    EXPECT_EQ(a.StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_COUNT2));
    EXPECT_EQ(a.StageState(0, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(a.StageState(0, D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_MIRROR));
    EXPECT_EQ(a.StageState(0, D3DTSS_BORDERCOLOR), 0x11223344u);
    EXPECT_EQ(a.StageState(0, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(a.StageState(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(a.StageState(0, D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_NONE));
    EXPECT_EQ(a.StageState(0, D3DTSS_MIPMAPLODBIAS), Bits(-0.5f));
    EXPECT_FLOAT_EQ(a.material.Diffuse.r, 1.0f);
    EXPECT_NEAR(a.material.Diffuse.a, 128.0f / 255.0f, 1e-6f);
    // The diffuse green is 0 here, so an ambient green of 1 shows that the ambient colour is not
    // taken from the diffuse one.
    EXPECT_FLOAT_EQ(a.material.Ambient.g, 1.0f);
    EXPECT_FLOAT_EQ(a.material.Power, 12.0f);
    EXPECT_EQ(a.RenderState(D3DRS_SHADEMODE), static_cast<DWORD>(D3DSHADE_PHONG));
    EXPECT_EQ(a.RenderState(D3DRS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(a.RenderState(D3DRS_ALPHAREF), 100u);
    EXPECT_EQ(a.RenderState(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATEREQUAL));
    EXPECT_EQ(a.RenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_WIREFRAME));
    EXPECT_EQ(a.RenderState(D3DRS_LIGHTING), 0u);
    // The specular flag is inverted as well: highlights are on unless noSpecular is set, even in
    // this pass, where lighting is off.
    EXPECT_EQ(a.RenderState(D3DRS_SPECULARENABLE), 1u);
    EXPECT_EQ(a.RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(a.RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(a.RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));

    // Depth test, lighting and culling are back at their defaults here, although the first pass
    // changed all three just before.
    const D3D8::DeviceState& b = passes[1];
    EXPECT_EQ(b.RenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(b.RenderState(D3DRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(b.StageState(0, D3DTSS_TEXCOORDINDEX), 1u);
    EXPECT_EQ(b.StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_DISABLE));
    EXPECT_EQ(b.RenderState(D3DRS_SPECULARENABLE), 0u);
    EXPECT_EQ(b.RenderState(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(b.RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
}

TEST_F(DX8MaterialTest, StageZeroAlphaNeedsRealAlphaAndBlending)
{
    // The alpha operation is modulate when the texture holds alpha below 0xFF and the pass blends.
    // Glass without blending and solid with blending each miss one of the two conditions and get
    // the operation disabled.
    const struct
    {
        const char* texture;
        bool blend;
        D3DTEXTUREOP alphaOp;
    } cases[] = {
        {"glass", true, D3DTOP_MODULATE}, {"glass", false, D3DTOP_DISABLE}, {"solid", true, D3DTOP_DISABLE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.texture << " " << c.blend);
        MaterialData* data = Data(1);
        data->passes[0].texture = Texture(c.texture);
        data->passes[0].alphaBlendEnable = c.blend;
        DX8Material material(data);
        const D3D8::DeviceState state = DrawPasses(material).at(0);
        EXPECT_NE(state.textures[0], nullptr);
        EXPECT_EQ(state.StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
        EXPECT_EQ(state.StageState(0, D3DTSS_ALPHAOP), static_cast<DWORD>(c.alphaOp));
        // The second alpha argument follows the operation: the diffuse alpha when modulating,
        // otherwise the value of the current stage.
        EXPECT_EQ(state.StageState(0, D3DTSS_ALPHAARG2),
                  c.alphaOp == D3DTOP_MODULATE ? D3DTA_DIFFUSE : D3DTA_CURRENT);
    }
}

TEST_F(DX8MaterialTest, TransparencyAndQueriesReadTheFirstPass)
{
    // One and Zero together mean that the source replaces the target, which is the opaque case.
    // The other rows change one thing each, the source factor, the destination factor or the blend
    // flag, and each change alone makes the material transparent.
    const struct
    {
        bool blend;
        RS::Operand source, destination;
        bool transparent;
    } cases[] = {{false, RS::Operand::One, RS::Operand::Zero, false},
                 {false, RS::Operand::SrcAlpha, RS::Operand::Zero, true},
                 {false, RS::Operand::One, RS::Operand::One, true},
                 {true, RS::Operand::One, RS::Operand::Zero, true}};
    for (const auto& c : cases)
    {
        MaterialData* data = Data(1);
        data->passes[0].alphaBlendEnable = c.blend;
        data->passes[0].sourceOp = c.source;
        data->passes[0].destOp = c.destination;
        DX8Material material(data);
        EXPECT_EQ(material.IsTransparent(), c.transparent);
    }
    MaterialData* data = Data(1);
    data->passes[0].alphaTestEnable = true;
    data->passes[0].texture = Texture("glass");
    DX8Material material(data);
    EXPECT_TRUE(material.UseAlphaTest());
    EXPECT_EQ(material.GetMainTextureInstanceId(), data->passes[0].texture);
    EXPECT_EQ(material.GetTag(), 0);
    // This data has no effects, so there is nothing for Update to advance. Tests further down add
    // coordinate or colour effects and expect true.
    EXPECT_FALSE(material.NeedsUpdate());
    material.SetId(42);
    material.SetName("renamed");
    EXPECT_EQ(material.GetId(), 42u);
    EXPECT_EQ(material.GetName(), "renamed");
}

// Two conditions must meet for the shadow set-up: the draw is made with shadows on, and the pass
// has receiveShadow set. The first material leaves receiveShadow at its default and gets the
// set-up; the second one clears it.
TEST_F(DX8MaterialTest, ShadowReceivingPassesGetTheShadowCombiner)
{
    MaterialData* data = Data(1);
    DX8Material receiving(data);
    const D3D8::DeviceState state = DrawPasses(receiving, true).at(0);
    // Stage 0 puts the shaded surface colour into the temporary register, because the stages after
    // it use the current register to add up their shadow samples.
    EXPECT_EQ(state.StageState(0, D3DTSS_RESULTARG), D3DTA_TEMP);
    EXPECT_EQ(state.StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(state.StageState(1, D3DTSS_COLORARG2), D3DTA_TFACTOR);
    EXPECT_EQ(state.RenderState(D3DRS_TEXTUREFACTOR), 0xFF3F3F3Fu);
    // D3DTOP_MULTIPLYADD computes argument 0 plus the product of the other two. With argument 0
    // set to the current value, stages 2 to 4 each add their own product to what stage 1 left, so
    // the order of the stages matters.
    for (DWORD stage = 2; stage <= 4; ++stage)
    {
        EXPECT_EQ(state.StageState(stage, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MULTIPLYADD));
        EXPECT_EQ(state.StageState(stage, D3DTSS_COLORARG0), D3DTA_CURRENT);
        EXPECT_EQ(state.StageState(stage, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    }
    EXPECT_EQ(state.StageState(5, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
    EXPECT_EQ(state.StageState(6, D3DTSS_ALPHAARG1), D3DTA_TEMP);
    for (DWORD stage = 1; stage <= 4; ++stage)
    {
        // The stage number is added to a fixed base, giving 0x20001 for stage 1 up to 0x20004 for
        // stage 4.
        EXPECT_EQ(state.StageState(stage, D3DTSS_TEXCOORDINDEX), 0x20000u + stage);
        EXPECT_EQ(state.StageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS), 0x104u);
    }

    // Any pass bound afterwards undoes the multi-stage set-up.
    MaterialData* other = Data(1);
    // The quad is still drawn with shadows on, so the pass's own flag is what turns the combiner
    // off. Stage 0 must write to the current register again, or its colour would stay in the
    // temporary one and not reach the output.
    other->passes[0].receiveShadow = false;
    DX8Material notReceiving(other);
    const D3D8::DeviceState plain = DrawPasses(notReceiving, true).at(0);
    EXPECT_EQ(plain.StageState(0, D3DTSS_RESULTARG), D3DTA_CURRENT);
    EXPECT_EQ(plain.StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
}

TEST_F(DX8MaterialTest, ShaderPassKeepsTheCombinerWithoutProjectionOrTextureMatrix)
{
    MaterialData* data = Data(1);
    data->passes[0].uvMatrix = new Math::Mat4;
    DX8Material material(data);
    // Bind is called directly with both flags set and no draw follows, so the checks below read
    // the live device. The combiner stays, but each stage uses the coordinate set of its own
    // number and no transform, even stage 0, whose pass has a uvMatrix.
    material.Bind(&Renderer(), 0, true, true);
    EXPECT_EQ(Stage(0, D3DTSS_RESULTARG), D3DTA_TEMP);
    for (DWORD stage = 0; stage <= 4; ++stage)
    {
        EXPECT_EQ(Stage(stage, D3DTSS_TEXCOORDINDEX), stage);
        EXPECT_EQ(Stage(stage, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_DISABLE));
    }
}

// Direct3D extends a coordinate pair to (u, v, 1), so the translation has to move from row 3 of
// the 4x4 matrix to the third row of the device matrix. Here u becomes 2u + 0.5 and v becomes 3v +
// 0.25. The 9 sits in row 2, which is dropped; if it were copied, _33 would be 9 instead of 0.
TEST_F(DX8MaterialTest, TextureMatrixTakesRowsZeroOneAndThree)
{
    MaterialData* data = Data(1);
    auto* uv = new Math::Mat4;
    (*uv)(0, 0) = 2.0f;
    (*uv)(1, 1) = 3.0f;
    (*uv)(3, 0) = 0.5f;
    (*uv)(3, 1) = 0.25f;
    (*uv)(2, 2) = 9.0f;
    data->passes[0].uvMatrix = uv;
    DX8Material material(data);
    const D3D8::DeviceState state = DrawPasses(material).at(0);
    EXPECT_EQ(state.StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_COUNT2));
    const D3DMATRIX& m = state.textureTransforms[0];
    EXPECT_FLOAT_EQ(m._11, 2.0f);
    EXPECT_FLOAT_EQ(m._22, 3.0f);
    EXPECT_FLOAT_EQ(m._31, 0.5f);
    EXPECT_FLOAT_EQ(m._32, 0.25f);
    EXPECT_FLOAT_EQ(m._33, 0.0f);
    EXPECT_FLOAT_EQ(m._44, 1.0f);
}

// The fixed matrix shifts u by 0.1, the first scroll adds 0.5 in u and the second 0.25 in v, so
// the chain must end at (0.6, 0.25). A lost link would show: without the fixed matrix u would be
// 0.5, without the second scroll v would be 0.
TEST_F(DX8MaterialTest, CoordinateEffectsChainFromTheFixedMatrix)
{
    MaterialData* data = Data(1);
    MaterialPassData& pass = data->passes[0];
    pass.uvMatrix = new Math::Mat4;
    (*pass.uvMatrix)(3, 0) = 0.1f;
    auto* first = new New3D::Scroll;
    first->InitFrom(System::TString("(0.5,0)"));
    auto* second = new New3D::Scroll;
    second->InitFrom(System::TString("(0,0.25)"));
    pass.tcEffects = new New3D::TCEffect* [2] { first, second };
    pass.numTcEffects = 2;
    // Update writes the combined result into this matrix, and the draw then uses it in place of
    // uvMatrix, which would give an offset of 0.1.
    pass.tcMatrix = new Math::Mat4;
    DX8Material material(data);
    ASSERT_TRUE(material.NeedsUpdate());

    // The scroll speeds are per 1000 units of time passed to Update, so this call moves each
    // scroll by exactly the amount in its string.
    material.Update(1000.0f);
    EXPECT_FLOAT_EQ((*pass.tcMatrix)(3, 0), 0.6f);
    EXPECT_FLOAT_EQ((*pass.tcMatrix)(3, 1), 0.25f);
    const D3D8::DeviceState state = DrawPasses(material).at(0);
    EXPECT_FLOAT_EQ(state.textureTransforms[0]._31, 0.6f);
    EXPECT_FLOAT_EQ(state.textureTransforms[0]._32, 0.25f);
}

// The effect blends the white diffuse colour towards blue by the input parameter Fade. At 0 red
// stays 1; at 1 red is 0 and blue is 1.
TEST_F(DX8MaterialTest, ColourEffectsAreRecordedAgainAfterAnUpdate)
{
    MaterialData* data = Data(1);
    auto* blend = new New3D::AlphaBlend;
    blend->Color = Math::Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    blend->TargetChannel = New3D::AlphaBlend::DiffuseColor;
    blend->BlendFactor.parse("$Fade");
    data->passes[0].mapEffects.push_back(blend);
    New3D::InputParam::Float fade;
    fade.setValue(0.0f);
    // The address is registered once, and the later setValue reaches the effect through it. The
    // variable therefore has to outlive the draws and updates that read it.
    Renderer().SetInputParamValue(Renderer().GetInputParamId("Fade"), &fade);
    DX8Material material(data);
    ASSERT_TRUE(material.NeedsUpdate());
    EXPECT_FLOAT_EQ(DrawPasses(material).at(0).material.Diffuse.r, 1.0f);

    fade.setValue(1.0f);
    EXPECT_FLOAT_EQ(DrawPasses(material).at(0).material.Diffuse.r, 1.0f); // the recorded block stays
    // A changed parameter does not show by itself: the draw above still replays the block recorded
    // at Fade 0. Update is what makes the next draw record the block again with the new colour.
    material.Update(16.0f);
    const D3D8::DeviceState state = DrawPasses(material).at(0);
    EXPECT_FLOAT_EQ(state.material.Diffuse.r, 0.0f);
    EXPECT_FLOAT_EQ(state.material.Diffuse.b, 1.0f);
    EXPECT_EQ(data->passes[0].shading.diffuseColor, 0xFFFFFFFFu); // the data itself is untouched
}

TEST_F(DX8MaterialTest, StateBlocksAreRecordedAgainAfterADeviceReset)
{
    MaterialData* data = Data(1);
    data->passes[0].cullType = RS::CullType::CCW;
    DX8Material material(data);
    // State blocks do not survive a Direct3D 8 device reset. The material was made before the
    // reset and must still draw with its own cull mode, which differs from the default clockwise
    // one.
    ASSERT_TRUE(Renderer().ResizeDisplay(800, 600, false));
    EXPECT_EQ(DrawPasses(material).at(0).RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
}

TEST_F(DX8MaterialTest, NewDataReplacesTheBlocks)
{
    DX8Material material(Data(3));
    EXPECT_EQ(DrawPasses(material).size(), 3u);
    MaterialData* fewer = Data(1);
    fewer->passes[0].cullType = RS::CullType::None;
    // The draw before this recorded three passes. Blocks kept from the old data would show as
    // extra draws or as the old cull mode.
    material.SetData(fewer);
    EXPECT_EQ(material.GetNumPasses(), 1);
    const auto passes = DrawPasses(material);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
}

TEST_F(DX8MaterialTest, AMaterialWithoutDataDrawsNothing)
{
    DX8Material empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_FALSE(empty.NeedsUpdate());
    // With no data there are no passes, so binding and drawing this material has to go through
    // without touching a null pointer or logging a draw.
    EXPECT_TRUE(DrawPasses(empty).empty());
}

} // namespace
