/*
 * Provides a reference-counted byte buffer that owns a copy of its data, and a matrix transpose.
 */
#include "d3dx/Buffer.h"

#include <cstring>
#include <vector>

namespace D3D8
{

namespace
{

class Buffer final : public ID3DXBuffer
{
public:
    Buffer(const void* data, size_t size) : m_Bytes(size)
    {
        // An empty buffer skips the copy, so data may then be null.
        if (size)
            std::memcpy(m_Bytes.data(), data, size);
    }
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        // Kept in a local because the member is gone after the delete.
        const ULONG left = --m_Refs;
        if (left == 0)
            delete this;
        return left;
    }
    void* GetBufferPointer() override { return m_Bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_Bytes.size()); }

private:
    // Private, so the object can only be ended through Release.
    ~Buffer() = default;
    std::vector<BYTE> m_Bytes;
    ULONG m_Refs = 1;
};

} // namespace

ID3DXBuffer* MakeBuffer(const void* data, size_t size)
{
    return new Buffer(data, size);
}

} // namespace D3D8

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* in)
{
    // Copied first so that out and in may be the same matrix.
    const D3DXMATRIX source = *in;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = source.m[c][r];
    return out;
}
