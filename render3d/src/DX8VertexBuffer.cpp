/*
 * Converts source vertices, laid out as an element declaration says, into a device buffer for the
 * fixed-function pipeline. Init first checks the declaration against the source stride, then
 * derives the vertex format and size from it, and last gathers each vertex into the order that
 * format demands. Later the accessors read or write one position or normal at a time, under a
 * short lock of the device buffer. The elements and source data are kept as pointers, not copied,
 * so they must stay valid while Init runs.
 */
#include "New3D/DX8VertexBuffer.h"

#include "DeviceBuffers.h"

#include "New3D/MeshFormat.h"
#include "System/Failure.h"
#include "System/Log.h"

#include <algorithm>
#include <cstring>

namespace New3D
{

namespace
{

// The flexible vertex format allows eight sets of texture coordinates, numbered 0 to 7.
constexpr std::uint32_t kMaxTextureSets = 8;

// Bytes the gathering takes from a source vertex for an element; 0 for an element it does not read.
std::uint32_t BytesTaken(const VertexElement& element)
{
    if (element.Usage == VertexUsageTexCoord)
        return 8;
    // Only texture coordinates are gathered with a usage index above 0, so a second normal, for
    // example, is not read and needs no bounds check.
    if (element.UsageIndex != 0)
        return 0;
    switch (element.Usage)
    {
    case VertexUsagePosition:
    case VertexUsageNormal:
        return 12;
    // All four weights are read, though FillVB stores only three.
    case VertexUsageBlendWeights:
        return 16;
    case VertexUsageBlendIndices:
    case VertexUsageColor:
        return 4;
    default:
        return 0;
    }
}

// The position codes share one bit field and are not independent flags, so all the bits of XYZB4
// have to match; a plain non-zero test would also accept other blend codes.
bool HasBlendData(std::uint32_t type)
{
    return (type & D3DFVF_XYZB4) == D3DFVF_XYZB4;
}

} // namespace

DX8VertexBuffer::DX8VertexBuffer(IDirect3DDevice8* device) : m_Device(device) {}

// Gives the copy its own device buffer with the same contents. If that fails the copy has a null
// buffer, and its accessors then do nothing, while the vertex count and format remain those of the
// source.
DX8VertexBuffer::DX8VertexBuffer(const DX8VertexBuffer& other)
    : m_Elements(other.m_Elements), m_ElementCount(other.m_ElementCount), m_VertexType(other.m_VertexType),
      m_VertexSize(other.m_VertexSize), m_VertexCount(other.m_VertexCount), m_Flags(other.m_Flags),
      m_Device(other.m_Device)
{
    if (!other.m_VertexBuffer)
        return;
    D3DVERTEXBUFFER_DESC desc{};
    other.m_VertexBuffer->GetDesc(&desc);
    // Size, format and pool come from the existing buffer, so a copy of a system-memory buffer is
    // again in system memory.
    if (FAILED(m_Device->CreateVertexBuffer(desc.Size, 0, desc.FVF, desc.Pool, &m_VertexBuffer)) ||
        !CopyBufferBytes(*other.m_VertexBuffer, *m_VertexBuffer, desc.Size))
    {
        Tprintf("ERROR> A copy of a vertex buffer of %u bytes could not be made\n", desc.Size);
        ReleaseBuffer();
    }
}

DX8VertexBuffer::~DX8VertexBuffer()
{
    ReleaseBuffer();
}

void DX8VertexBuffer::ReleaseBuffer()
{
    if (m_VertexBuffer)
        m_VertexBuffer->Release();
    m_VertexBuffer = nullptr;
}

// The old buffer is released first, so a false return leaves the object without one. ComputeFVF
// must run before the pool is chosen, because IsSkinnedFVF reads the type it stores.
bool DX8VertexBuffer::Init(const VertexElement* elements, std::uint16_t elementCount,
                           std::uint16_t sourceStride, std::uint32_t vertexCount, const void* sourceData,
                           bool softwareSkinning)
{
    VORN_ASSERT((elements || elementCount == 0) && (sourceData || vertexCount == 0));
    ReleaseBuffer();
    m_Elements = elements;
    m_ElementCount = elementCount;
    m_SourceStride = sourceStride;
    m_VertexCount = vertexCount;
    m_SourceData = static_cast<const std::uint8_t*>(sourceData);
    m_Flags = 0;
    if (!CheckDeclaration())
        return false;
    const std::uint32_t textureSets = ComputeFVF();

    // Both conditions are needed: a buffer without blend data stays managed even when software
    // skinning is asked for.
    const D3DPOOL pool = softwareSkinning && IsSkinnedFVF() ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED;
    // Worked out in 64 bits so that the limit test sees the true length: 100,000,000 vertices of
    // 44 bytes are 4,400,000,000 bytes, which would wrap in 32 bits and give a buffer far too
    // small.
    const std::uint64_t length = std::uint64_t(m_VertexSize) * vertexCount;
    if (!m_Device || length > 0xFFFFFFFFu ||
        FAILED(
            m_Device->CreateVertexBuffer(static_cast<UINT>(length), 0, m_VertexType, pool, &m_VertexBuffer)))
    {
        Tprintf("ERROR> A vertex buffer of %u vertices of %u bytes could not be created\n", vertexCount,
                m_VertexSize);
        m_VertexBuffer = nullptr;
        return false;
    }
    if (!FillVB(textureSets))
    {
        Tprintf("ERROR> A vertex buffer could not be locked to be filled\n");
        ReleaseBuffer();
        return false;
    }
    return true;
}

// CopyElement has no bounds test, so this check is what keeps its reads inside the source vertex.
bool DX8VertexBuffer::CheckDeclaration() const
{
    for (std::uint32_t k = 0; k < m_ElementCount; ++k)
    {
        const VertexElement& element = m_Elements[k];
        if (element.Usage == VertexUsageTexCoord && element.UsageIndex >= kMaxTextureSets)
        {
            Tprintf("ERROR> A vertex declaration names texture set %u, above the last set %u\n",
                    element.UsageIndex, kMaxTextureSets - 1);
            return false;
        }
        const std::uint32_t taken = BytesTaken(element);
        // An element may end exactly at the stride: 12 bytes at offset 20 fit a 32-byte vertex, at
        // offset 24 they do not.
        if (taken != 0 && element.Offset + taken > m_SourceStride)
        {
            Tprintf("ERROR> A vertex element of usage %u at byte %u passes the %u-byte source vertex\n",
                    element.Usage, element.Offset, m_SourceStride);
            return false;
        }
    }
    return true;
}

// Collects the format bits in any order of elements, then sets the type and size that FillVB and
// the accessors work from. Returns the number of texture sets.
std::uint32_t DX8VertexBuffer::ComputeFVF()
{
    std::uint32_t type = 0;
    // Starts at -1 so that a declaration without texture coordinates gives 0 sets.
    int highestSet = -1;
    for (std::uint32_t k = 0; k < m_ElementCount; ++k)
    {
        const VertexElement& element = m_Elements[k];
        switch (element.Usage)
        {
        case VertexUsagePosition:
            type |= D3DFVF_XYZ;
            break;
        case VertexUsageBlendWeights:
            type |= D3DFVF_XYZB4;
            break;
        case VertexUsageBlendIndices:
            // Makes the last of the four blend values four packed byte indices, which leaves room
            // for three float weights.
            type |= D3DFVF_LASTBETA_UBYTE4;
            break;
        case VertexUsageNormal:
            type |= D3DFVF_NORMAL;
            break;
        case VertexUsageTexCoord:
            // The highest index decides, not the number of elements: sets 0 and 2 give three sets,
            // and set 1 still takes its 8 bytes so that set 2 keeps its number.
            highestSet = std::max<int>(highestSet, element.UsageIndex);
            break;
        case VertexUsageColor:
            m_Flags |= HasColor;
            type |= D3DFVF_DIFFUSE;
            break;
        default:
            break;
        }
    }
    // The position-with-blend code replaces the plain position code.
    if (type & D3DFVF_XYZB4)
        type &= ~D3DFVF_XYZ;
    const std::uint32_t textureSets = static_cast<std::uint32_t>(highestSet + 1);
    type |= textureSets << D3DFVF_TEXCOUNT_SHIFT;

    // The size follows the format, so that the gathering never writes past a device vertex.
    std::uint32_t size = HasBlendData(type) ? 28 : ((type & D3DFVF_XYZ) ? 12 : 0);
    // The 28 bytes of a skinned vertex are 12 of position, 12 of weights and 4 of indices. With a
    // normal and one texture set it comes to 28 + 12 + 8 = 48; an unskinned one is 12 + 12 + 8 =
    // 32.
    size += (type & D3DFVF_NORMAL) ? 12 : 0;
    size += (type & D3DFVF_DIFFUSE) ? 4 : 0;
    size += 8 * textureSets;
    m_VertexType = type;
    m_VertexSize = static_cast<std::uint16_t>(size);
    return textureSets;
}

// Writes the parts in the order the flexible vertex format fixes: position, blend data, normal,
// diffuse colour, texture coordinates. The running offset has to advance by the same sizes that
// ComputeFVF added up, or later parts would land in the wrong place.
bool DX8VertexBuffer::FillVB(std::uint32_t textureSets)
{
    BYTE* data = nullptr;
    if (FAILED(m_VertexBuffer->Lock(0, 0, &data, 0)))
        return false;
    for (std::uint32_t v = 0; v < m_VertexCount; ++v)
    {
        BYTE* vertex = data + std::size_t(v) * m_VertexSize;
        std::uint32_t offset = 0;
        if (m_VertexType & D3DFVF_XYZ)
        {
            CopyElement(v, VertexUsagePosition, vertex, 12, 0);
            offset = 12;
        }
        else if (HasBlendData(m_VertexType))
        {
            CopyElement(v, VertexUsagePosition, vertex, 12, 0);
            // The weights pass through a local array because the source has four and the device
            // vertex takes three; the indices fill the fourth place, at byte 24.
            float weights[4] = {};
            CopyElement(v, VertexUsageBlendWeights, weights, 16, 0);
            std::memcpy(vertex + 12, weights, 12);
            CopyElement(v, VertexUsageBlendIndices, vertex + 24, 4, 0);
            offset = 28;
        }
        if (m_VertexType & D3DFVF_NORMAL)
        {
            CopyElement(v, VertexUsageNormal, vertex + offset, 12, 0);
            offset += 12;
        }
        if (m_VertexType & D3DFVF_DIFFUSE)
        {
            CopyElement(v, VertexUsageColor, vertex + offset, 4, 0);
            offset += 4;
        }
        for (std::uint32_t set = 0; set < textureSets; ++set)
        {
            CopyElement(v, VertexUsageTexCoord, vertex + offset, 8, static_cast<std::uint8_t>(set));
            offset += 8;
        }
    }
    m_VertexBuffer->Unlock();
    return true;
}

void DX8VertexBuffer::CopyElement(std::uint32_t vertex, std::uint8_t usage, void* destination,
                                  std::uint32_t size, std::uint8_t usageIndex) const
{
    // The first element that matches wins. When none does, the destination is left as it was.
    for (std::uint32_t k = 0; k < m_ElementCount; ++k)
    {
        const VertexElement& element = m_Elements[k];
        if (element.Usage == usage && element.UsageIndex == usageIndex)
        {
            std::memcpy(destination, m_SourceData + std::size_t(vertex) * m_SourceStride + element.Offset,
                        size);
            return;
        }
    }
}

bool DX8VertexBuffer::IsSkinnedFVF() const
{
    return HasBlendData(m_VertexType);
}

// Gives -1 when there is no normal; AccessVertex refuses a negative offset, so GetNormal returns a
// default vector and SetNormal changes nothing.
int DX8VertexBuffer::NormalOffset() const
{
    if (!(m_VertexType & D3DFVF_NORMAL))
        return -1;
    return (m_VertexType & D3DFVF_XYZ) ? 12 : (HasBlendData(m_VertexType) ? 28 : 0);
}

// Copies three floats, taking x, y and z to be adjacent in Vec3. On failure the value is
// untouched. Each call locks and unlocks the buffer, which adds up in a loop over many vertices.
bool DX8VertexBuffer::AccessVertex(std::uint32_t index, int offset, Math::Vec3& value, bool write) const
{
    if (!m_VertexBuffer || offset < 0 || index >= m_VertexCount)
        return false;
    BYTE* data = nullptr;
    // Vertex 10 of a 32-byte format with its normal at 12 gives byte 332.
    const UINT at = index * m_VertexSize + static_cast<UINT>(offset);
    if (FAILED(m_VertexBuffer->Lock(at, 12, &data, write ? 0 : D3DLOCK_READONLY)))
        return false;
    if (write)
        std::memcpy(data, &value.x, 12);
    else
        std::memcpy(&value.x, data, 12);
    m_VertexBuffer->Unlock();
    return true;
}

Math::Vec3 DX8VertexBuffer::GetPosition(std::uint32_t index) const
{
    Math::Vec3 position;
    // Only the plain position format is served; for a skinned buffer the result is a default
    // vector, although normals can be read from either kind.
    if (m_VertexType & D3DFVF_XYZ)
        AccessVertex(index, 0, position, false);
    return position;
}

void DX8VertexBuffer::SetPosition(std::uint32_t index, const Math::Vec3& position)
{
    // AccessVertex takes a non-const reference for both directions, so the constant argument is
    // copied first.
    Math::Vec3 value = position;
    if (m_VertexType & D3DFVF_XYZ)
        AccessVertex(index, 0, value, true);
}

Math::Vec3 DX8VertexBuffer::GetNormal(std::uint32_t index) const
{
    Math::Vec3 normal;
    AccessVertex(index, NormalOffset(), normal, false);
    return normal;
}

void DX8VertexBuffer::SetNormal(std::uint32_t index, const Math::Vec3& normal)
{
    Math::Vec3 value = normal;
    AccessVertex(index, NormalOffset(), value, true);
}

} // namespace New3D
