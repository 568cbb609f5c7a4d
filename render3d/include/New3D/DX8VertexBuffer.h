// The vertices of a sub-mesh on the device. Init turns a mesh file's vertex declaration into a
// Direct3D 8 flexible vertex format and fills a device buffer by gathering each vertex's elements
// from the file's source vertices; from then on vertices are read and written in the device buffer.
// The declaration stays in the file's memory, which must outlive the object and its copies.
//
// Device vertex layout, in this order: the position (12 bytes), or the position with blend data
// (12, three weights, four blend indices: 28 bytes) when the declaration has blend weights; the
// normal (12); the colour (4); 8 bytes per texture set, up to the highest set the declaration names.
// An object without a device buffer (GetVB null: it could not be made or filled) draws nothing.
#pragma once

#include "Math/Vec3.h"
#include "d3d8/d3d8.h"

#include <cstdint>

namespace New3D
{

struct VertexElement;

class DX8VertexBuffer
{
public:
    enum Flags : std::uint32_t
    {
        HasColor = 0x1, // the declaration has a colour element
    };

    // No reference is taken on the device.
    explicit DX8VertexBuffer(IDirect3DDevice8* device);
    // Its own device buffer with the source's bytes, format and pool; it has no source vertices.
    DX8VertexBuffer(const DX8VertexBuffer& other);
    DX8VertexBuffer& operator=(const DX8VertexBuffer&) = delete;
    ~DX8VertexBuffer();

    // Keeps the declaration (not owned), computes the format and fills a new device buffer from the
    // source vertices (sourceStride x vertexCount bytes, read during the call only). A skinned format
    // goes to system memory under software skinning, everything else to the managed pool. False, with
    // an ERROR line and no device buffer, when the declaration is damaged (an element passing the
    // source vertex, blend weights without a position, a texture set above 7) or the buffer cannot be
    // created or filled.
    bool Init(const VertexElement* elements, std::uint16_t elementCount, std::uint16_t sourceStride,
              std::uint32_t vertexCount, const void* sourceData, bool softwareSkinning);
    // True when the format has blend data.
    bool IsSkinnedFVF() const;

    // One vertex of the device buffer. Positions are served for formats with a plain position only,
    // normals for every format with a normal. An index past the last vertex, a format without the
    // element or a failed lock reads a zero vector and writes nothing.
    Math::Vec3 GetPosition(std::uint32_t index) const;
    void SetPosition(std::uint32_t index, const Math::Vec3& position);
    Math::Vec3 GetNormal(std::uint32_t index) const;
    void SetNormal(std::uint32_t index, const Math::Vec3& normal);

    // The flexible vertex format code.
    std::uint32_t GetVertexType() const { return m_VertexType; }
    // Bytes of one device vertex.
    std::uint16_t GetVertexSize() const { return m_VertexSize; }
    std::uint32_t GetVertexCount() const { return m_VertexCount; }
    std::uint32_t GetFlags() const { return m_Flags; }
    // The device buffer (owned), or null.
    IDirect3DVertexBuffer8* GetVB() const { return m_VertexBuffer; }

private:
    // Sets the vertex type, size and colour flag from the declaration; returns the number of texture
    // sets.
    std::uint32_t ComputeFVF();
    // False, with an ERROR line, for a declaration whose elements the gathering cannot serve.
    bool CheckDeclaration() const;
    bool FillVB(std::uint32_t textureSets);
    // Copies `size` bytes of the first element of that usage and usage index of source vertex
    // `vertex`; nothing when the declaration has none.
    void CopyElement(std::uint32_t vertex, std::uint8_t usage, void* destination, std::uint32_t size,
                     std::uint8_t usageIndex) const;
    // Byte offset of the normal in a device vertex; -1 without one.
    int NormalOffset() const;
    // Reads or writes 12 bytes at `offset` of device vertex `index`; false when out of range or locked
    // in vain.
    bool AccessVertex(std::uint32_t index, int offset, Math::Vec3& value, bool write) const;
    void ReleaseBuffer();

    const VertexElement* m_Elements = nullptr;
    std::uint16_t m_ElementCount = 0;
    std::uint32_t m_VertexType = 0;
    std::uint16_t m_VertexSize = 0;
    std::uint32_t m_VertexCount = 0;
    const std::uint8_t* m_SourceData = nullptr;
    std::uint32_t m_SourceStride = 0;
    std::uint32_t m_Flags = 0;
    IDirect3DDevice8* m_Device;
    IDirect3DVertexBuffer8* m_VertexBuffer = nullptr;
};

} // namespace New3D
