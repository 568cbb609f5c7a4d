/*
 * Holds one index buffer together with the primitive type and counts needed to draw it. Init
 * checks the request, creates the buffer and fills it through FillIB; copying a batch duplicates
 * the buffer's bytes instead of sharing it. LockIndices and UnlockIndices give callers direct
 * access to the contents. A null buffer is the sign of a failed or absent setup, and the methods
 * that touch the buffer for callers test for it.
 */
#include "New3D/DX8PrimitiveBatch.h"

#include "DeviceBuffers.h"

#include "New3D/RenderStateConversion.h"
#include "System/Failure.h"
#include "System/Log.h"

#include <cstring>

namespace New3D
{

namespace
{

// Indices that `count` primitives of the type read; more than any batch holds for an unknown type.
std::uint64_t IndicesNeeded(D3DPRIMITIVETYPE type, std::uint32_t count)
{
    // Computed in 64 bits so that a huge count cannot wrap: 0x80000000 lines need 0x100000000
    // indices, which would be 0 in 32 bits. Four triangles need 12 indices as a list but 6 as a
    // strip or fan.
    switch (type)
    {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return std::uint64_t(count) * 2;
    case D3DPT_LINESTRIP:
        return std::uint64_t(count) + 1;
    case D3DPT_TRIANGLELIST:
        return std::uint64_t(count) * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return std::uint64_t(count) + 2;
    default:
        return ~std::uint64_t(0);
    }
}

} // namespace

DX8PrimitiveBatch::DX8PrimitiveBatch(IDirect3DDevice8* device) : m_Device(device) {}

// If the source has no buffer, just the description is copied. If creating or copying the buffer
// fails, the new batch keeps the counts but has no buffer, so LockIndices returns false.
DX8PrimitiveBatch::DX8PrimitiveBatch(const DX8PrimitiveBatch& other)
    : m_PrimitiveType(other.m_PrimitiveType), m_PrimitiveCount(other.m_PrimitiveCount),
      m_IndexFormat(other.m_IndexFormat), m_IndexCount(other.m_IndexCount), m_IndexSize(other.m_IndexSize),
      m_Device(other.m_Device)
{
    if (!other.m_IndexBuffer)
        return;
    D3DINDEXBUFFER_DESC desc{};
    other.m_IndexBuffer->GetDesc(&desc);
    if (FAILED(m_Device->CreateIndexBuffer(desc.Size, 0, desc.Format, desc.Pool, &m_IndexBuffer)) ||
        !CopyBufferBytes(*other.m_IndexBuffer, *m_IndexBuffer, desc.Size))
    {
        Tprintf("ERROR> A copy of an index buffer of %u bytes could not be made\n", desc.Size);
        ReleaseBuffer();
    }
}

DX8PrimitiveBatch::~DX8PrimitiveBatch()
{
    ReleaseBuffer();
}

// Clearing the pointer lets Init, the failure paths and the destructor call this in turn without
// releasing twice.
void DX8PrimitiveBatch::ReleaseBuffer()
{
    if (m_IndexBuffer)
        m_IndexBuffer->Release();
    m_IndexBuffer = nullptr;
}

// The old buffer is dropped and the fields are overwritten before the checks, so a failed Init
// leaves no buffer and the fields describe the refused request. indices may be null only when
// indexCount is 0.
bool DX8PrimitiveBatch::Init(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, D3DFORMAT indexFormat,
                             std::uint32_t indexCount, const void* indices, bool systemMemory)
{
    VORN_ASSERT(indices || indexCount == 0);
    ReleaseBuffer();
    m_PrimitiveType = type;
    m_PrimitiveCount = primitiveCount;
    m_IndexFormat = indexFormat;
    m_IndexCount = indexCount;
    m_IndexSize = indexFormat == D3DFMT_INDEX16 ? 2 : 4;
    if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)
    {
        Tprintf("ERROR> Index format %u is neither 16-bit (101) nor 32-bit (102)\n",
                static_cast<unsigned>(indexFormat));
        return false;
    }
    if (IndicesNeeded(type, primitiveCount) > indexCount)
    {
        Tprintf("ERROR> A primitive batch of %u primitives of type %u needs more than its %u indices\n",
                primitiveCount, static_cast<unsigned>(type), indexCount);
        return false;
    }
    // The length is computed in 64 bits because the device takes a 32-bit size: 0x40000000 indices
    // of 4 bytes make 0x100000000 and are refused instead of being cut to 0.
    const std::uint64_t length = std::uint64_t(m_IndexSize) * indexCount;
    if (!m_Device || length > 0xFFFFFFFFu ||
        FAILED(m_Device->CreateIndexBuffer(static_cast<UINT>(length), 0, indexFormat,
                                           systemMemory ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED,
                                           &m_IndexBuffer)))
    {
        Tprintf("ERROR> An index buffer of %u indices could not be created\n", indexCount);
        m_IndexBuffer = nullptr;
        return false;
    }
    if (!FillIB(static_cast<const std::uint8_t*>(indices)))
    {
        Tprintf("ERROR> An index buffer could not be locked to be filled\n");
        ReleaseBuffer();
        return false;
    }
    return true;
}

// source must hold m_IndexSize * m_IndexCount bytes. Offset 0 and size 0 lock the whole buffer.
bool DX8PrimitiveBatch::FillIB(const std::uint8_t* source)
{
    BYTE* data = nullptr;
    if (FAILED(m_IndexBuffer->Lock(0, 0, &data, 0)))
        return false;
    std::memcpy(data, source, std::size_t(m_IndexSize) * m_IndexCount);
    m_IndexBuffer->Unlock();
    return true;
}

// The type and count are filled in even on failure, where Indices stays null. After true, the
// caller must call UnlockIndices before the batch is drawn.
bool DX8PrimitiveBatch::LockIndices(IndexArrayLock& lock)
{
    lock.Type = GetIndexType();
    lock.Primitive = GetPrimitiveType();
    lock.IndexCount = m_IndexCount;
    lock.Indices = nullptr;
    BYTE* data = nullptr;
    if (!m_IndexBuffer || FAILED(m_IndexBuffer->Lock(0, 0, &data, 0)))
        return false;
    lock.Indices = data;
    return true;
}

void DX8PrimitiveBatch::UnlockIndices()
{
    if (m_IndexBuffer)
        m_IndexBuffer->Unlock();
}

PrimitiveType DX8PrimitiveBatch::GetPrimitiveType() const
{
    return ConvertFromDXPrimitiveType(m_PrimitiveType);
}

IndexType DX8PrimitiveBatch::GetIndexType() const
{
    return ConvertFromDXIndexType(m_IndexFormat);
}

} // namespace New3D
