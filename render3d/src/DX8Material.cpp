/*
 * Turns the passes of a MaterialData into Direct3D 8 state blocks and applies them at draw time.
 * Restore records one block per pass through RecordPass; Bind applies a block and then sets on top
 * what depends on the draw: shader coordinates, the shadow combiner and the texture matrix. Update
 * advances the texture coordinate effects, whose matrix Bind reads directly, and records the
 * blocks again if a pass has map effects, because colours are fixed inside a block. The material
 * owns its data, and Remove has to run while the data that sized the block array still exists.
 */
#include "New3D/DX8Material.h"

#include "Lookups.h"

#include "Math/Mat4.h"
#include "New3D/ColorConversion.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DX8Texture.h"
#include "New3D/IMapEffect.h"
#include "New3D/MaterialData.h"
#include "New3D/RenderStateConversion.h"

#include <cstring>

namespace New3D
{

namespace
{

DWORD FloatBits(float value)
{
    // The device takes some float settings as a DWORD holding the float's bit pattern: 1.0f must
    // arrive as 0x3F800000, not as the integer 1. memcpy gets the bits without the aliasing
    // violation of a pointer cast.
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Rows 0, 1 and 3 of the matrix, then (0, 0, 0, 1): two-component coordinates (u, v, 1) meet the
// first two rows and the translation row.
D3DMATRIX DeviceTextureMatrix(const Math::Mat4& m)
{
    D3DMATRIX device{};
    for (int c = 0; c < 4; ++c)
    {
        device.m[0][c] = m(0, c);
        device.m[1][c] = m(1, c);
        // With scale 2 on the diagonal and (0.25, 0.5) in row 3 of m, the point (0.5, 0.5) becomes
        // (1.25, 1.5).
        device.m[2][c] = m(3, c);
    }
    device.m[3][3] = 1.0f;
    return device;
}

// Runs between BeginStateBlock and EndStateBlock, where the device stores these calls in the block
// instead of executing them. A state that Bind overrides later must also be set here if the next
// bind is to undo it.
void RecordPass(IDirect3DDevice8& device, const MaterialPassData& pass)
{
    device.SetRenderState(D3DRS_ZENABLE, pass.zDisable ? FALSE : TRUE);
    device.SetRenderState(D3DRS_ZWRITEENABLE, pass.zWriteDisable ? FALSE : TRUE);
    device.SetRenderState(D3DRS_ZBIAS, static_cast<DWORD>(pass.zBias));
    device.SetRenderState(D3DRS_ZFUNC, ConvertToDXCompare(pass.zFunc));

    const DX8Texture* texture = FindTexture(pass.texture);
    device.SetTexture(0, texture ? texture->GetNativeData() : nullptr);

    // Blending is part of the condition, so a pass with alpha test but no blending takes the
    // D3DTOP_DISABLE path even if its texture has alpha.
    const bool textureAlpha =
        texture && texture->HasAlphaChannel() && texture->HasRealAlpha() && pass.alphaBlendEnable;
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG2, textureAlpha ? D3DTA_DIFFUSE : D3DTA_CURRENT);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, textureAlpha ? D3DTOP_MODULATE : D3DTOP_DISABLE);

    // In stage 0 D3DTA_CURRENT is the diffuse colour, so without a texture SELECTARG2 passes that
    // colour through unchanged.
    device.SetTextureStageState(0, D3DTSS_COLOROP, texture ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // This line and the next undo BindShadowCombiner: the result goes back to CURRENT and the
    // cascade ends after stage 0.
    device.SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
    device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);

    // The generation flag sits in the upper 16 bits and the coordinate set in the lower ones, so
    // they can be joined with OR. A generation of 0 uses the mesh's own coordinates, untransformed
    // unless Bind finds a matrix.
    DWORD generation = 0, coordinateSet = 0;
    ConvertToDXUVGenerator(pass.uvGen, &generation, &coordinateSet);
    device.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, generation | coordinateSet);
    device.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS,
                                generation ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);

    device.SetTextureStageState(0, D3DTSS_ADDRESSU, ConvertToDXTextureAddress(pass.addressU));
    device.SetTextureStageState(0, D3DTSS_ADDRESSV, ConvertToDXTextureAddress(pass.addressV));
    device.SetTextureStageState(0, D3DTSS_BORDERCOLOR, pass.borderColor);
    device.SetTextureStageState(0, D3DTSS_MAGFILTER, ConvertToDXFilter(pass.magFilter));
    device.SetTextureStageState(0, D3DTSS_MINFILTER, ConvertToDXFilter(pass.minFilter));
    device.SetTextureStageState(0, D3DTSS_MIPFILTER, ConvertToDXFilter(pass.mipFilter));
    device.SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(pass.mipMapLodBias));

    // Map effects change a copy, so each recording starts from the stored colours and the effects
    // do not pile up.
    MaterialShadingData shading = pass.shading;
    for (IMapEffect* effect : pass.mapEffects)
        effect->ApplyTo(shading);
    D3DMATERIAL8 material{};
    material.Diffuse = ConvertFromDXColor(shading.diffuseColor, false);
    material.Ambient = ConvertFromDXColor(shading.ambientColor, false);
    material.Specular = ConvertFromDXColor(shading.specularColor, false);
    material.Emissive = ConvertFromDXColor(shading.emissionColor, false);
    material.Power = shading.specularCoef;
    device.SetMaterial(&material);
    device.SetRenderState(D3DRS_SHADEMODE, ConvertToDXShadeMode(shading.shader));

    device.SetRenderState(D3DRS_ALPHABLENDENABLE, pass.alphaBlendEnable);
    device.SetRenderState(D3DRS_ALPHATESTENABLE, pass.alphaTestEnable);
    device.SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(pass.alphaRef));
    device.SetRenderState(D3DRS_ALPHAFUNC, ConvertToDXCompare(pass.alphaFunc));
    device.SetRenderState(D3DRS_FILLMODE, ConvertToDXFillMode(pass.fillMode));
    device.SetRenderState(D3DRS_LIGHTING, !pass.lightDisable);
    device.SetRenderState(D3DRS_EDGEANTIALIAS, pass.edgeAntialiasEnable);
    device.SetRenderState(D3DRS_DITHERENABLE, pass.ditherEnable);
    device.SetRenderState(D3DRS_SPECULARENABLE, !pass.noSpecular);
    device.SetRenderState(D3DRS_SRCBLEND, ConvertToDXBlendState(pass.sourceOp));
    device.SetRenderState(D3DRS_DESTBLEND, ConvertToDXBlendState(pass.destOp));
    device.SetRenderState(D3DRS_CULLMODE, ConvertToDXCullMode(pass.cullType));
}

// Stages 1 to 4 sample the depth shadow map through their projective matrices, stage 5 holds the
// shadow colour; the pass colour is multiplied by their sum.
void BindShadowCombiner(IDirect3DDevice8& device, bool shaderPass)
{
    // The pass colour is parked in TEMP because stages 1 to 5 build the light sum in CURRENT;
    // stage 6 multiplies the two.
    device.SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // Each channel is 63/255, about a quarter, so four fully lit samples add up to 252/255 and two
    // give 126/255, before stage 5 adds its colour.
    device.SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF3F3F3F);
    device.SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device.SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    for (DWORD stage = 2; stage <= 4; ++stage)
    {
        device.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
        device.SetTextureStageState(stage, D3DTSS_COLORARG0, D3DTA_CURRENT);
        device.SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device.SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        device.SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device.SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }
    device.SetTextureStageState(5, D3DTSS_COLOROP, D3DTOP_ADD);
    device.SetTextureStageState(5, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device.SetTextureStageState(5, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    device.SetTextureStageState(6, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetTextureStageState(6, D3DTSS_COLORARG1, D3DTA_TEMP);
    device.SetTextureStageState(6, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // The shadow sum affects colour only; alpha is taken from the parked pass result so that
    // blending works as without shadows.
    device.SetTextureStageState(6, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(6, D3DTSS_ALPHAARG1, D3DTA_TEMP);
    if (shaderPass)
        return;
    for (DWORD stage = 1; stage <= 4; ++stage)
    {
        // The camera-space position goes through the stage's texture matrix and is divided by its
        // fourth component. Neither the matrices nor the shadow textures are set here.
        device.SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | stage);
        device.SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
    }
}

} // namespace

// Takes ownership of data, which may be null; Restore then records nothing.
DX8Material::DX8Material(MaterialData* data) : m_Data(data)
{
    if (DX8RenderManager* renderManager = DX8RenderManager::Inst())
        renderManager->Register(this);
    Restore();
}

DX8Material::~DX8Material()
{
    if (DX8RenderManager* renderManager = DX8RenderManager::Inst())
        renderManager->Unregister(this);
    Remove();
    delete m_Data;
}

// Takes ownership of data. Remove comes before the delete because it reads the old pass count to
// free the old blocks.
void DX8Material::SetData(MaterialData* data)
{
    Remove();
    delete m_Data;
    m_Data = data;
    Restore();
}

System::EntityId DX8Material::GetId() const
{
    return m_Data->id;
}

void DX8Material::SetId(System::EntityId id)
{
    m_Data->id = id;
}

const System::TString& DX8Material::GetName() const
{
    return m_Data->name;
}

void DX8Material::SetName(const System::TString& name)
{
    m_Data->name = name;
}

int DX8Material::GetNumPasses() const
{
    return m_Data->numPasses;
}

// Reads pass 0 without checking the count, so the data must hold at least one pass.
System::EntityId DX8Material::GetMainTextureInstanceId() const
{
    return m_Data->passes[0].texture;
}

// Judges by pass 0. One and Zero together simply replace the target, so a different operand counts
// as transparent even with alphaBlendEnable off.
bool DX8Material::IsTransparent() const
{
    const MaterialPassData& pass = m_Data->passes[0];
    return pass.alphaBlendEnable || pass.sourceOp != RenderStates::Operand::One ||
           pass.destOp != RenderStates::Operand::Zero;
}

bool DX8Material::UseAlphaTest() const
{
    return m_Data->passes[0].alphaTestEnable;
}

// Rebuilds the blocks from the current data. Without a device it leaves none, Bind then does
// nothing, and Restore must be called again once a device exists.
void DX8Material::Restore()
{
    if (!m_Data)
        return;
    m_NeedsUpdate = false;
    for (std::int32_t i = 0; i < m_Data->numPasses; ++i)
    {
        const MaterialPassData& pass = m_Data->passes[i];
        if (pass.numTcEffects != 0 || !pass.mapEffects.empty())
            m_NeedsUpdate = true;
    }
    Remove();
    IDirect3DDevice8* device = CurrentDevice();
    if (!device || m_Data->numPasses <= 0)
        return;
    m_StateBlocks = new std::uint32_t[m_Data->numPasses];
    for (std::int32_t i = 0; i < m_Data->numPasses; ++i)
    {
        // A handle left at 0 marks a pass without a block, which Remove skips.
        DWORD handle = 0;
        device->BeginStateBlock();
        RecordPass(*device, m_Data->passes[i]);
        device->EndStateBlock(&handle);
        m_StateBlocks[i] = handle;
    }
}

// Can be called repeatedly, as the array pointer is cleared. Without a device the handles are
// dropped and just the array is freed.
void DX8Material::Remove()
{
    if (!m_StateBlocks)
        return;
    IDirect3DDevice8* device = CurrentDevice();
    for (std::int32_t i = 0; device && m_Data && i < m_Data->numPasses; ++i)
    {
        if (m_StateBlocks[i] != 0)
            device->DeleteStateBlock(m_StateBlocks[i]);
    }
    delete[] m_StateBlocks;
    m_StateBlocks = nullptr;
}

void DX8Material::Bind(DX8RenderManager*, unsigned pass, bool shadowFlag, bool shaderPass) const
{
    IDirect3DDevice8* device = CurrentDevice();
    if (!device || !m_StateBlocks || !m_Data || pass >= static_cast<unsigned>(m_Data->numPasses))
        return;
    const MaterialPassData& passData = m_Data->passes[pass];
    // Must come first: the block would overwrite the settings made below.
    device->ApplyStateBlock(m_StateBlocks[pass]);
    if (shaderPass)
    {
        // With a vertex shader, stage n reads the shader's output set n, and fixed-function
        // generation and transforms must be off.
        for (DWORD stage = 0; stage <= 4; ++stage)
        {
            device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
            device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        }
    }
    if (shadowFlag && passData.receiveShadow)
        BindShadowCombiner(*device, shaderPass);
    // The animated matrix wins because Update already builds it from uvMatrix. It is sent at each
    // bind, so moving coordinates need no new recording.
    const Math::Mat4* textureMatrix = passData.tcMatrix ? passData.tcMatrix : passData.uvMatrix;
    if (textureMatrix && !shaderPass)
    {
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        const D3DMATRIX deviceMatrix = DeviceTextureMatrix(*textureMatrix);
        device->SetTransform(D3DTS_TEXTURE0, &deviceMatrix);
    }
}

// Expects the elapsed time in milliseconds and passes it to the coordinate effects. Passes without
// a tcMatrix are skipped for animation but still count for recolouring.
void DX8Material::Update(float dtMs)
{
    if (!m_Data)
        return;
    bool recolour = false;
    for (std::int32_t i = 0; i < m_Data->numPasses; ++i)
    {
        MaterialPassData& pass = m_Data->passes[i];
        recolour = recolour || !pass.mapEffects.empty();
        if (!pass.tcMatrix)
            continue;
        // Effects are chained: the first starts from uvMatrix or identity, the next takes the
        // previous result as its source, and the last result is stored. With two effects A and B,
        // B reads A's output and tcMatrix receives B's.
        Math::Mat4 source = pass.uvMatrix ? *pass.uvMatrix : Math::Mat4::Identity;
        Math::Mat4 work;
        for (std::uint32_t e = 0; e < pass.numTcEffects; ++e)
        {
            if (TCEffect* effect = pass.tcEffects[e])
            {
                effect->Update(dtMs);
                effect->ApplyToMatrix(source, work);
            }
            if (e + 1 == pass.numTcEffects)
                *pass.tcMatrix = work;
            else
                source = work;
        }
    }
    // Recording is where map effects are applied, so new colours reach the device only through a
    // full Restore.
    if (recolour)
        Restore();
}

} // namespace New3D
