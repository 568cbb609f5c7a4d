// The pass loop of the render manager's draws, shared by its drawing files.
#pragma once

#include "New3D/DX8Material.h"
#include "New3D/DX8RenderManager.h"

namespace New3D
{

// For each pass, setUp fills in the shaders or returns false to skip it, and drawPass then issues
// the draw.
template <typename SetUp, typename DrawPass>
void DX8RenderManager::DrawSetUpPasses(bool shadowFlag, bool unlit, SetUp setUp, DrawPass drawPass)
{
    // A missing material, or one without data, makes no passes and draws nothing.
    for (unsigned pass = 0; m_CurrentMaterial && m_CurrentMaterial->GetData() &&
                            pass < static_cast<unsigned>(m_CurrentMaterial->GetNumPasses());
         ++pass)
    {
        PassSetUp passSetUp;
        if (!setUp(pass, passSetUp))
            continue;
        ApplyStates(passSetUp.VertexShader, pass, shadowFlag, passSetUp.ShaderPass);
        // Comes after ApplyStates so that the states of the pass cannot undo it.
        if (unlit && m_LightingEnabled)
            m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        drawPass();
    }
    // One restore after the loop is enough, as each drawn pass switches lighting off again.
    if (unlit && m_LightingEnabled)
        m_Device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

// Uses one vertex format for all passes and skips none.
template <typename DrawPass>
void DX8RenderManager::DrawPasses(std::uint32_t vertexFormat, bool shadowFlag, bool unlit, DrawPass drawPass)
{
    DrawSetUpPasses(
        shadowFlag, unlit,
        [vertexFormat](unsigned, PassSetUp& passSetUp)
        {
            passSetUp.VertexShader = vertexFormat;
            return true;
        },
        drawPass);
}

} // namespace New3D
