// Skinned drawing, on the device's indexed vertex blending or on the skinning shaders, and the life
// of those shaders around device resets.
#include "DeviceMatrix.h"
#include "DrawPasses.h"
#include "SkinningShaders.h"

#include "New3D/DX8Material.h"
#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/MaterialData.h"
#include "New3D/MeshFormat.h"
#include "System/Log.h"
#include "d3d8/d3dx8.h"

#include <algorithm>
#include <cstring>

namespace New3D
{

namespace
{

// Draws skinned meshes palette by palette, each palette loading its bone matrices and then drawing
// its own run of batches. There are three routes: device blending when m_SoftwareSkinning is off,
// the skinning shaders when it is on and vertex shaders exist, and device blending with software
// vertex processing otherwise. The shaders are built as sixteen variants, numbered by bones per
// vertex, environment mapping and shadow projection; three bones with environment and no
// projection give 4 * 2 + 2 + 0 = 10. Bones must be 1 to 4, which CanDrawPalette ensures before a
// variant is picked.
unsigned SkinningVariant(unsigned bones, bool environment, bool projection)
{
    return 4 * (bones - 1) + 2 * (environment ? 1 : 0) + (projection ? 1 : 0);
}

// The texture matrix the environment variants read: view x the pass's texture matrix, transposed.
Math::Mat4 EnvironmentMatrix(const Math::Mat4& view, const MaterialPassData& pass)
{
    // tcMatrix wins when both are set. With neither, the result is the identity and the view is
    // left out too.
    const Math::Mat4* texture = pass.tcMatrix ? pass.tcMatrix : pass.uvMatrix;
    return texture ? (view * *texture).Transposed() : Math::Mat4::Identity;
}

} // namespace

// Gives 0 for a number out of range, the same value as for a variant that could not be built.
DWORD DX8RenderManager::GetSkinningShader(unsigned variant) const
{
    return variant < NumSkinningShaders ? m_SkinningShaders[variant] : 0;
}

void DX8RenderManager::CreateSkinningShaders()
{
    // Frees handles from an earlier call, so building twice does not leak shaders on the device.
    ReleaseSkinningShaders();
    for (unsigned bones = 1; bones <= 4; ++bones)
    {
        for (bool environment : {false, true})
        {
            for (bool projection : {false, true})
            {
                const unsigned variant = SkinningVariant(bones, environment, projection);
                const std::string text = SkinningShaderSource(bones, environment, projection);
                ID3DXBuffer* code = nullptr;
                DWORD handle = 0;
                // The order of the two tests matters: code is read only once the assembly has
                // succeeded.
                if (FAILED(D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), 0, nullptr, &code,
                                              nullptr)) ||
                    FAILED(m_Device->CreateVertexShader(SkinningShaderDeclaration(),
                                                        static_cast<const DWORD*>(code->GetBufferPointer()),
                                                        &handle, 0)))
                {
                    Tprintf("ERROR> Skinning shader %u could not be built: its skinned draws are skipped\n",
                            variant);
                    handle = 0;
                }
                // The device keeps its own copy of the code.
                if (code)
                    code->Release();
                m_SkinningShaders[variant] = handle;
            }
        }
    }
}

void DX8RenderManager::ReleaseSkinningShaders()
{
    // Handles are zeroed even without a device, so no stale one can be drawn with or deleted
    // twice.
    for (DWORD& handle : m_SkinningShaders)
    {
        if (handle != 0 && m_Device)
            m_Device->DeleteVertexShader(handle);
        handle = 0;
    }
}

// One bad entry rejects the whole palette, since its batches may use any of the slots. The slot
// limit counts only on the shader route, where each slot takes constant registers.
bool DX8RenderManager::CanDrawPalette(const SkinPalette& palette, unsigned boneCount) const
{
    // A weight count outside 1 to 4 would pick a variant past the sixteen.
    if (palette.BonesPerVertex < 1 || palette.BonesPerVertex > 4)
        return false;
    const bool onShaders = m_SoftwareSkinning && m_HasVertexShader;
    for (std::uint32_t k = 0; k < palette.EntryCount; ++k)
    {
        const SkinPalette::Entry& entry = palette.GetEntry(k);
        if (entry.Bone >= boneCount || (onShaders && entry.Slot >= NumShaderBoneSlots))
            return false;
    }
    return true;
}

void DX8RenderManager::DrawSkinned(const DX8VertexBuffer* buffer, const DX8PrimitiveBatch* const* batches,
                                   unsigned batchCount, const SkinPalette* const* palettes,
                                   unsigned paletteCount, const Math::Mat4* boneMatrices, unsigned boneCount,
                                   bool shadowFlag)
{
    const bool onShaders = m_SoftwareSkinning && m_HasVertexShader;
    // The shaders read 48 bytes a vertex: shorter vertices would be read past the buffer's end.
    if (!m_Device || !buffer || !buffer->GetVB() || boneCount == 0 ||
        (onShaders && buffer->GetVertexSize() < SkinningShaderVertexSize))
        return;

    const Math::Mat4* bones = boneMatrices;
    if (m_AdditionalScale != Math::Vec3(1.0f, 1.0f, 1.0f))
    {
        // One more than the highest bone named by the palettes: bones 0, 4 and 7 give 8, so only
        // eight matrices are scaled. The clamp to boneCount keeps the reads inside boneMatrices;
        // palettes naming bones beyond it are refused later by CanDrawPalette.
        std::uint32_t used = 0;
        for (unsigned p = 0; p < paletteCount; ++p)
        {
            for (std::uint32_t k = 0; k < palettes[p]->EntryCount; ++k)
                used = std::max(used, palettes[p]->GetEntry(k).Bone + 1);
        }
        used = std::min<std::uint32_t>(used, boneCount);
        // The scale applies about the first bone's frame.
        const Math::Mat4& first = boneMatrices[0];
        // Goes into the first bone's frame, scales there and comes back. For bone 0 the product
        // shrinks to scale * first, a scale along that bone's own axes.
        const Math::Mat4 aboutFirst = first.Inversed() * Math::Mat4::GetScaleMat(m_AdditionalScale) * first;
        // The scaled copies live in a member, so the caller's matrices stay as they were and the
        // storage is reused between draws.
        m_ScaledBones.resize(used);
        for (std::uint32_t b = 0; b < used; ++b)
            m_ScaledBones[b] = boneMatrices[b] * aboutFirst;
        bones = m_ScaledBones.data();
    }

    const bool softwareProcessing = m_SoftwareSkinning && !m_HasVertexShader;
    if (softwareProcessing)
    {
        m_Device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
        // The next state application sets the vertex format again.
        m_CurrentVertexShader = 0;
    }
    m_Device->SetStreamSource(0, buffer->GetVB(), buffer->GetVertexSize());
    m_Device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
    const bool unlit = (buffer->GetFlags() & DX8VertexBuffer::HasColor) != 0;

    unsigned first = 0;
    // Palettes take the batches in order, each its BatchCount. With counts 3 and 4 but only 5
    // batches, the first draws 0 to 2 and the second is cut to 3 and 4.
    for (unsigned p = 0; p < paletteCount && first < batchCount; ++p)
    {
        const SkinPalette& palette = *palettes[p];
        const unsigned count = std::min<std::uint32_t>(palette.BatchCount, batchCount - first);
        if (CanDrawPalette(palette, boneCount))
        {
            for (std::uint32_t k = 0; k < palette.EntryCount; ++k)
            {
                const SkinPalette::Entry& entry = palette.GetEntry(k);
                const D3DMATRIX matrix = ToDeviceMatrix(bones[entry.Bone]);
                // Slot 0 is the ordinary world matrix, so a skinned draw overwrites the one set by
                // SetWorldTransform.
                m_Device->SetTransform(D3DTS_WORLDMATRIX(entry.Slot), &matrix);
                if (onShaders)
                {
                    const Math::Mat4 transposed = bones[entry.Bone].Transposed();
                    // Four registers a slot from 44 on: slot 2 fills 52 to 55. They follow the
                    // view origin in 42 and the emission colour in 43.
                    m_Device->SetVertexShaderConstant(44 + 4 * entry.Slot, transposed.m, 4);
                }
            }
            // Three weights are stored per vertex and the device takes the fourth as 1 minus their
            // sum, so up to four bones blend.
            m_Device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS);
            DrawSetUpPasses(
                shadowFlag, unlit,
                [&](unsigned pass, PassSetUp& passSetUp)
                {
                    if (!onShaders)
                    {
                        passSetUp.VertexShader = buffer->GetVertexType();
                        return true;
                    }
                    const MaterialPassData& passData = m_CurrentMaterial->GetData()->passes[pass];
                    const bool environment = passData.uvGen == RenderStates::UVGenerator::EnvCamSpaceNorm;
                    if (environment)
                    {
                        const Math::Mat4 texture = EnvironmentMatrix(m_View, passData);
                        m_Device->SetVertexShaderConstant(38, texture.m, 4);
                    }
                    // The projection variant needs both a shadowed draw and a pass that receives
                    // shadow. Two bones with environment and projection give variant 4 + 2 + 1 =
                    // 7.
                    passSetUp.VertexShader = m_SkinningShaders[SkinningVariant(
                        palette.BonesPerVertex, environment, shadowFlag && passData.receiveShadow)];
                    passSetUp.ShaderPass = true;
                    // Handle 0 marks a variant that failed to build, and its pass is refused.
                    return passSetUp.VertexShader != 0;
                },
                [&] { DrawBatches(*buffer, batches, first, count); });
        }
        // Advances past a refused palette too, so that the later ones still meet their own
        // batches.
        first += count;
    }

    // Blending must be off again before rigid draws, whose vertices follow a single world matrix.
    m_Device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    m_Device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    if (softwareProcessing)
        m_Device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE);
}

} // namespace New3D
