// One device index buffer of a sub-mesh with the primitive type and counts that draw it. The mesh
// reader makes it from a batch block of the file; the indices are read from the device buffer from
// then on. An object without a device buffer (GetIB null: refused or failed) draws nothing.
#pragma once

#include "New3D/RenderStates.h"
#include "d3d8/d3d8.h"

#include <cstdint>

namespace New3D
{

class DX8PrimitiveBatch
{
public:
    // What LockIndices hands out.
    struct IndexArrayLock
    {
        void* Indices = nullptr; // the locked index data, null when the lock failed
        IndexType Type = IndexType::Unknown;
        std::uint32_t IndexCount = 0;
        PrimitiveType Primitive = PrimitiveType::None;
    };

    // A triangle list without indices. No reference is taken on the device.
    explicit DX8PrimitiveBatch(IDirect3DDevice8* device);
    // Its own device buffer with the source's indices, format and pool.
    DX8PrimitiveBatch(const DX8PrimitiveBatch& other);
    DX8PrimitiveBatch& operator=(const DX8PrimitiveBatch&) = delete;
    ~DX8PrimitiveBatch();

    // Keeps the values and copies indexCount indices (2 bytes each for format 101, 4 for 102) into a
    // new device buffer, in system memory when asked, else managed. False, with an ERROR line and no
    // device buffer, for another index format, for fewer indices than the primitives need, and when
    // the buffer cannot be created or filled.
    bool Init(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, D3DFORMAT indexFormat,
              std::uint32_t indexCount, const void* indices, bool systemMemory);
    // Locks the whole index buffer for reading and writing; false without a buffer or when the lock
    // fails. The lock's type and counts are set either way.
    bool LockIndices(IndexArrayLock& lock);
    void UnlockIndices();

    PrimitiveType GetPrimitiveType() const;
    IndexType GetIndexType() const;
    D3DPRIMITIVETYPE GetNativePrimitiveType() const { return m_PrimitiveType; }
    std::uint32_t GetPrimitiveCount() const { return m_PrimitiveCount; }
    D3DFORMAT GetNativeIndexType() const { return m_IndexFormat; }
    std::uint32_t GetIndexCount() const { return m_IndexCount; }
    // The device buffer (owned), or null.
    IDirect3DIndexBuffer8* GetIB() const { return m_IndexBuffer; }

private:
    // Copies index size x index count bytes into the whole buffer; false when it cannot be locked.
    bool FillIB(const std::uint8_t* source);
    void ReleaseBuffer();

    D3DPRIMITIVETYPE m_PrimitiveType = D3DPT_TRIANGLELIST;
    std::uint32_t m_PrimitiveCount = 0;
    D3DFORMAT m_IndexFormat = D3DFMT_UNKNOWN;
    std::uint32_t m_IndexCount = 0;
    std::uint32_t m_IndexSize = 0;
    IDirect3DDevice8* m_Device;
    IDirect3DIndexBuffer8* m_IndexBuffer = nullptr;
};

} // namespace New3D
