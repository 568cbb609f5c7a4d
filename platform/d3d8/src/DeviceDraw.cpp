/*
 * Validates the four kinds of draw call and turns each into a DrawCall for the back-end. Each
 * entry point runs CheckDraw, tests its pointers and stride, checks ranges where sizes are known,
 * fills the record and hands it to RunDraw. Buffer draws take their data from the stream and
 * indices bound in m_State, while the UP variants take the caller's pointers and clear the
 * bindings afterwards. The back-end therefore sees one form of draw whatever the source of the
 * data.
 */
#include "DeviceCore.h"
#include "Formats.h"
#include "VertexFormat.h"

#include "System/Log.h"

#include <cstring>

namespace D3D8
{

// Lists use separate vertices per primitive while strips and fans share them: 4 triangles need 12
// vertices as a list but 6 as a strip. An unknown type gives 0, which CheckDraw uses to detect it.
// Indexed draws use the same figure as their index count.
UINT VerticesForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}

HRESULT DeviceCore::CheckDraw(D3DPRIMITIVETYPE type)
{
    // One primitive of any known type needs at least one vertex, so 0 means the type is invalid.
    if (VerticesForPrimitives(type, 1) == 0 || m_State.vertexShader == 0)
        return D3DERR_INVALIDCALL;
    // A handle can remain set without a shader behind it; such a draw is refused here.
    if (VertexShaders::IsShaderHandle(m_State.vertexShader) && !m_Shaders.Find(m_State.vertexShader))
        return D3DERR_INVALIDCALL;
    return TakeFailure(Call::Draw);
}

// Accepts indices from lowest up to but not including end: with 10 and 14, the values 10 to 13
// pass and 14 fails. A count of 0 passes. Formats other than D3DFMT_INDEX16 are read as 32-bit.
HRESULT DeviceCore::CheckIndices(const BYTE* indices, D3DFORMAT format, UINT count, UINT lowest,
                                 UINT end) const
{
    for (UINT i = 0; i < count; ++i)
    {
        UINT index = 0;
        if (format == D3DFMT_INDEX16)
        {
            WORD value;
            // Copied bytewise because the caller's index memory may not be aligned for a WORD.
            std::memcpy(&value, indices + 2 * i, 2);
            index = value;
        }
        else
        {
            std::memcpy(&index, indices + 4 * i, 4);
        }
        if (index < lowest || index >= end)
        {
            Tprintf("ERROR> Draw index %u lies outside the vertex range %u to %u\n", index, lowest, end);
            return D3DERR_INVALIDCALL;
        }
    }
    return D3D_OK;
}

HRESULT DeviceCore::RunDraw(const DrawCall& draw)
{
    // An empty draw, or one on a device that is not ready, still reports success; loss shows up
    // through Present and TestCooperativeLevel instead.
    if (draw.primitiveCount > 0 && m_Level == CooperativeLevel::Ready)
        BackendDraw(draw);
    return D3D_OK;
}

namespace
{

// The smallest stride a draw with this vertex shader or format must have.
UINT MinimumStride(const VertexShaders& shaders, DWORD vertexShader)
{
    // The state holds either a shader handle or a vertex format code in the same value, so the
    // kind must be settled before the size is looked up.
    if (VertexShaders::IsShaderHandle(vertexShader))
    {
        const VertexShader* shader = shaders.Find(vertexShader);
        return shader ? shader->stride : 0;
    }
    return LayoutOf(vertexShader).size;
}

} // namespace

HRESULT DeviceCore::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const HRESULT valid = CheckDraw(type);
    if (FAILED(valid))
        return valid;
    auto* buffer = static_cast<VertexBuffer*>(m_State.streamSource);
    const UINT stride = m_State.streamStride;
    // The zero test is needed besides the minimum, which can itself be 0, because the stride
    // divides the buffer length below.
    if (!buffer || stride == 0 || stride < MinimumStride(m_Shaders, m_State.vertexShader))
        return D3DERR_INVALIDCALL;
    const UINT count = VerticesForPrimitives(type, primitiveCount);
    // Rounds down to whole vertices: 100 bytes at a stride of 24 hold 4.
    const UINT available = buffer->Store().Length() / stride;
    // Comparing with the remainder avoids a sum that could wrap, and the first test keeps the
    // subtraction from going below zero. With 10 vertices, a start of 8 and a count of 3, 3
    // exceeds the 2 left and the draw is refused.
    if (startVertex > available || count > available - startVertex)
    {
        Tprintf("ERROR> Draw reads vertices %u to %u of a %u-vertex buffer\n", startVertex,
                startVertex + count - 1, available);
        return D3DERR_INVALIDCALL;
    }
    DrawCall draw;
    draw.kind = LoggedCall::DrawPrimitive;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    // Points at the start of the buffer; the offset travels in firstVertex, so the back-end must
    // apply it.
    draw.vertices = buffer->Store().Bytes();
    draw.stride = stride;
    draw.firstVertex = startVertex;
    draw.vertexCount = count;
    return RunDraw(draw);
}

HRESULT DeviceCore::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                         UINT startIndex, UINT primitiveCount)
{
    const HRESULT valid = CheckDraw(type);
    if (FAILED(valid))
        return valid;
    auto* buffer = static_cast<VertexBuffer*>(m_State.streamSource);
    auto* indexBuffer = static_cast<IndexBuffer*>(m_State.indices);
    const UINT stride = m_State.streamStride;
    if (!buffer || !indexBuffer || stride == 0 || stride < MinimumStride(m_Shaders, m_State.vertexShader))
        return D3DERR_INVALIDCALL;
    const UINT indexSize = IndexSize(indexBuffer->Format());
    const UINT indexCount = VerticesForPrimitives(type, primitiveCount);
    const UINT indicesAvailable = indexBuffer->Store().Length() / indexSize;
    const UINT verticesAvailable = buffer->Store().Length() / stride;
    const UINT base = m_State.baseVertexIndex;
    // The leading 64-bit zero widens the vertex sum so it cannot wrap. A base of 100, minIndex 4
    // and 8 vertices need a buffer of at least 112.
    if (startIndex > indicesAvailable || indexCount > indicesAvailable - startIndex ||
        UINT64_C(0) + base + minIndex + vertexCount > verticesAvailable)
    {
        Tprintf("ERROR> Indexed draw passes the end of its buffers\n");
        return D3DERR_INVALIDCALL;
    }
    const BYTE* indices = indexBuffer->Store().Bytes() + size_t(startIndex) * indexSize;
    // Compares the raw index values, before the base vertex is added, because minIndex is also
    // relative to that base.
    const HRESULT inRange =
        CheckIndices(indices, indexBuffer->Format(), indexCount, minIndex, minIndex + vertexCount);
    if (FAILED(inRange))
        return inRange;
    DrawCall draw;
    draw.kind = LoggedCall::DrawIndexedPrimitive;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    // The base vertex is folded into the pointer, so index values apply to it unchanged: base 100
    // at stride 32 moves it by 3200 bytes.
    draw.vertices = buffer->Store().Bytes() + size_t(base) * stride;
    draw.stride = stride;
    draw.firstVertex = minIndex;
    draw.vertexCount = vertexCount;
    // Already advanced to the first index drawn; startIndex below must not be added to it again.
    draw.indices = indices;
    draw.indexFormat = indexBuffer->Format();
    draw.indexCount = indexCount;
    draw.startIndex = startIndex;
    return RunDraw(draw);
}

HRESULT DeviceCore::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride)
{
    const HRESULT valid = CheckDraw(type);
    if (FAILED(valid))
        return valid;
    if (!vertices || stride == 0 || stride < MinimumStride(m_Shaders, m_State.vertexShader))
        return D3DERR_INVALIDCALL;
    DrawCall draw;
    draw.kind = LoggedCall::DrawPrimitiveUP;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    // Refers to the caller's memory directly, and firstVertex stays 0 because the array begins
    // with the first vertex drawn.
    draw.vertices = static_cast<const BYTE*>(vertices);
    draw.stride = stride;
    draw.vertexCount = VerticesForPrimitives(type, primitiveCount);
    // Saved before the stream is cleared, so the caller gets the outcome of the draw. A call
    // refused earlier returns with its stream binding intact.
    const HRESULT result = RunDraw(draw);
    SetStreamSource(0, nullptr, 0); // as Direct3D does after drawing from memory
    return result;
}

HRESULT DeviceCore::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride)
{
    const HRESULT valid = CheckDraw(type);
    if (FAILED(valid))
        return valid;
    // An index size of 0 marks a format that cannot hold indices, which CheckIndices would
    // otherwise read as 32-bit.
    if (!vertices || !indices || stride == 0 || IndexSize(indexFormat) == 0 ||
        stride < MinimumStride(m_Shaders, m_State.vertexShader))
        return D3DERR_INVALIDCALL;
    const UINT indexCount = VerticesForPrimitives(type, primitiveCount);
    // The length of the caller's vertex array is unknown, so indices can be checked only against
    // the range the caller declares.
    const HRESULT inRange = CheckIndices(static_cast<const BYTE*>(indices), indexFormat, indexCount, minIndex,
                                         minIndex + vertexCount);
    if (FAILED(inRange))
        return inRange;
    DrawCall draw;
    draw.kind = LoggedCall::DrawIndexedPrimitiveUP;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    // The array starts at index 0, not at minIndex: with minIndex 5, the first vertex used lies 5
    // strides in.
    draw.vertices = static_cast<const BYTE*>(vertices);
    draw.stride = stride;
    draw.firstVertex = minIndex;
    draw.vertexCount = vertexCount;
    draw.indices = static_cast<const BYTE*>(indices);
    draw.indexFormat = indexFormat;
    draw.indexCount = indexCount;
    const HRESULT result = RunDraw(draw);
    SetStreamSource(0, nullptr, 0); // as Direct3D does after drawing from memory
    // Indexed drawing from memory drops the index buffer too, so a later DrawIndexedPrimitive
    // fails until both bindings are set again.
    SetIndices(nullptr, 0);
    return result;
}

} // namespace D3D8
