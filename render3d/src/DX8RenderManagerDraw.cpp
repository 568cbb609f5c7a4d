// Immediate drawing of primitives from memory, once per pass of the current material.
#include "New3D/DX8Material.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialData.h"
#include "New3D/RenderStateConversion.h"

#include <cstring>
#include <type_traits>

namespace New3D
{

template <typename DrawPass>
void DX8RenderManager::DrawPasses(std::uint32_t vertexShader, bool shadowFlag, bool unlit, DrawPass drawPass)
{
    // The pass count is asked again after every pass.
    for (unsigned pass = 0; m_CurrentMaterial && m_CurrentMaterial->GetData() &&
                            pass < static_cast<unsigned>(m_CurrentMaterial->GetNumPasses());
         ++pass)
    {
        ApplyStates(vertexShader, pass, shadowFlag, false);
        if (unlit && m_LightingEnabled)
            m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        drawPass();
    }
    if (unlit && m_LightingEnabled)
        m_Device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

template <typename Vertex>
void DX8RenderManager::DrawFromMemory(PrimitiveType type, unsigned primitiveCount, const Vertex* vertices,
                                      unsigned vertexCount, const void* indices, unsigned indexSize,
                                      const Math::Mat4* world, bool shadowFlag)
{
    if (!m_Device)
        return;
    if (world)
    {
        D3DMATRIX transform;
        std::memcpy(transform.m, world->m, sizeof(transform.m));
        m_Device->SetTransform(D3DTS_WORLD, &transform);
    }
    const D3DPRIMITIVETYPE deviceType = ConvertToDXPrimitiveType(type);
    const bool unlit = std::is_same<Vertex, DXDefaultVertices::Colored>::value;
    DrawPasses(Vertex::FVF, shadowFlag, unlit,
               [&]
               {
                   if (indices)
                       m_Device->DrawIndexedPrimitiveUP(deviceType, 0, vertexCount, primitiveCount, indices,
                                                        indexSize == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32,
                                                        vertices, sizeof(Vertex));
                   else
                       m_Device->DrawPrimitiveUP(deviceType, primitiveCount, vertices, sizeof(Vertex));
               });
}

void DX8RenderManager::DrawPrimitive(PrimitiveType type, unsigned primitiveCount,
                                     const DXDefaultVertices::Lit* vertices, const Math::Mat4* world,
                                     bool shadowFlag)
{
    DrawFromMemory(type, primitiveCount, vertices, 0, nullptr, 0, world, shadowFlag);
}

void DX8RenderManager::DrawPrimitive(PrimitiveType type, unsigned primitiveCount,
                                     const DXDefaultVertices::Colored* vertices, const Math::Mat4* world,
                                     bool shadowFlag)
{
    DrawFromMemory(type, primitiveCount, vertices, 0, nullptr, 0, world, shadowFlag);
}

void DX8RenderManager::DrawIndexedPrimitive(PrimitiveType type, unsigned primitiveCount,
                                            const DXDefaultVertices::Lit* vertices, unsigned vertexCount,
                                            const void* indices, unsigned indexSize, const Math::Mat4* world,
                                            bool shadowFlag)
{
    DrawFromMemory(type, primitiveCount, vertices, vertexCount, indices, indexSize, world, shadowFlag);
}

void DX8RenderManager::DrawIndexedPrimitive(PrimitiveType type, unsigned primitiveCount,
                                            const DXDefaultVertices::Colored* vertices, unsigned vertexCount,
                                            const void* indices, unsigned indexSize, const Math::Mat4* world,
                                            bool shadowFlag)
{
    DrawFromMemory(type, primitiveCount, vertices, vertexCount, indices, indexSize, world, shadowFlag);
}

} // namespace New3D
