// Drawing once per pass of the current material: primitives and lines from memory, rigid sub-meshes
// from their device buffers.
#include "DeviceMatrix.h"
#include "DrawPasses.h"

#include "New3D/DX8Material.h"
#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/MaterialData.h"
#include "New3D/RenderStateConversion.h"

#include <cstring>
#include <type_traits>

namespace New3D
{

// Sends geometry to the Direct3D 8 device, with the draw calls wrapped in callbacks that run for
// the passes of the current material. Vertices in memory funnel through one template into
// DrawPasses; device buffers go through DrawRigid and DrawBatches, where a set-up callback picks
// the vertex format per pass. World matrices go straight to the device and are not cached, so the
// last one sent stays in force until another replaces it. SetWorldTransform uses the device
// unchecked, so DrawFromMemory and DrawRigid test m_Device before calling it.
void DX8RenderManager::SetWorldTransform(const Math::Mat4& world)
{
    const D3DMATRIX transform = ToDeviceMatrix(world);
    m_Device->SetTransform(D3DTS_WORLD, &transform);
}

// Common body of the four DrawPrimitive and DrawIndexedPrimitive overloads. A null world leaves
// the device's world matrix as it was. With null indices neither vertexCount nor indexSize is
// read, which is why the plain overloads pass 0 for both.
template <typename Vertex>
void DX8RenderManager::DrawFromMemory(PrimitiveType type, unsigned primitiveCount, const Vertex* vertices,
                                      unsigned vertexCount, const void* indices, unsigned indexSize,
                                      const Math::Mat4* world, bool shadowFlag)
{
    if (!m_Device)
        return;
    if (world)
        SetWorldTransform(*world);
    const D3DPRIMITIVETYPE deviceType = ConvertToDXPrimitiveType(type);
    // Decided by the vertex type alone: Colored vertices bring their own colour, so their passes
    // are set up without lighting.
    const bool unlit = std::is_same<Vertex, DXDefaultVertices::Colored>::value;
    DrawPasses(Vertex::FVF, shadowFlag, unlit,
               [&]
               {
                   // An index size other than 2 is taken as 32-bit. The indices must stay within 0
                   // to vertexCount - 1, the range declared to the device here.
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

namespace
{

// The vertex of DrawLine.
struct LineVertex
{
    // Position first, then colour, is the order that D3DFVF_XYZ | D3DFVF_DIFFUSE prescribes. The
    // stride is 12 + 4 = 16 bytes, so a new field needs a matching change of the format in
    // DrawLine.
    float x, y, z;
    std::uint32_t color; // A8R8G8B8
};

} // namespace

void DX8RenderManager::DrawLine(const Math::Vec3& from, const Math::Vec3& to, const Math::Color& fromColor,
                                const Math::Color& toColor, bool shadowFlag)
{
    if (!m_Device)
        return;
    const LineVertex line[2] = {{from.x, from.y, from.z, fromColor.ToARGB()},
                                {to.x, to.y, to.z, toColor.ToARGB()}};
    // No world matrix is sent by this method, so a caller with end points in world space has to
    // see to the matrix first.
    DrawPasses(D3DFVF_XYZ | D3DFVF_DIFFUSE, shadowFlag, true,
               [&] { m_Device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(LineVertex)); });
}

void DX8RenderManager::DrawBatches(const DX8VertexBuffer& buffer, const DX8PrimitiveBatch* const* batches,
                                   unsigned first, unsigned count)
{
    // Covers the half-open range from first to first + count: first 3 and count 2 draw batches 3
    // and 4. The bounds of the array are the caller's duty; DrawSkinned clamps its count for this.
    for (unsigned b = first; b < first + count; ++b)
    {
        const DX8PrimitiveBatch* batch = batches[b];
        if (!batch->GetIB())
            continue;
        m_Device->SetIndices(batch->GetIB(), 0);
        // Every batch indexes the whole shared vertex buffer from vertex 0, so the full vertex
        // count is given as the range and the indices need no base offset.
        m_Device->DrawIndexedPrimitive(batch->GetNativePrimitiveType(), 0, buffer.GetVertexCount(), 0,
                                       batch->GetPrimitiveCount());
    }
}

void DX8RenderManager::DrawRigid(const DX8VertexBuffer* buffer, const DX8PrimitiveBatch* const* batches,
                                 unsigned batchCount, const Math::Mat4& world, bool shadowFlag)
{
    if (!m_Device || !buffer || !buffer->GetVB())
        return;
    SetWorldTransform(world);
    // Set again on each draw, because the draws from memory leave stream 0 of the device empty.
    m_Device->SetStreamSource(0, buffer->GetVB(), buffer->GetVertexSize());
    const bool unlit = (buffer->GetFlags() & DX8VertexBuffer::HasColor) != 0;
    DrawSetUpPasses(
        shadowFlag, unlit,
        [&](unsigned, PassSetUp& passSetUp)
        {
            passSetUp.VertexShader = buffer->GetVertexType();
            // A wholly faded object is not drawn: at blend factor 0 the set-up refuses the pass.
            return m_BlendFactor != 0.0f;
        },
        [&] { DrawBatches(*buffer, batches, 0, batchCount); });
}

} // namespace New3D
