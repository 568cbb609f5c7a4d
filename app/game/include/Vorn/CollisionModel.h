// Collision models (".meshcol" files): spheres, boxes and triangle meshes in model space, each sphere and
// box tagged with a four-character code ("BODY" marks a body's own volumes). The model refers to the
// records where they lie in the loaded bytes, without copying: it is valid only while the buffer that holds
// the file lives. Records may sit at any address, so their fields are read through these views.
#pragma once

#include "Math/Vec3.h"
#include "System/FourCC.h"
#include "System/TVector.h"

#include <cstdint>

namespace System
{
class IDataStream;
}

namespace Vorn
{

class CollisionSphere
{
public:
    static constexpr std::uint32_t RecordSize = 26;

    explicit CollisionSphere(const unsigned char* record) : m_Record(record) {}

    Math::Vec3 GetCentre() const;
    // The sphere's size as stored; dynamic bodies take it as the diameter.
    float GetSize() const;
    System::FourCC GetTag() const;

private:
    const unsigned char* m_Record;
};

class CollisionBox
{
public:
    static constexpr std::uint32_t RecordSize = 134;
    static constexpr int CornerCount = 8;

    explicit CollisionBox(const unsigned char* record) : m_Record(record) {}

    // Corner 0 to 7.
    Math::Vec3 GetCorner(int i) const;
    System::FourCC GetTag() const;

private:
    const unsigned char* m_Record;
};

class CollisionMesh
{
public:
    static constexpr std::uint32_t RecordSize = 20;
    static constexpr std::uint32_t VertexSize = 32;
    static constexpr std::uint32_t TriangleSize = 8;

    // The arrays are null when the record gives no offset for them.
    CollisionMesh(const unsigned char* record, const unsigned char* vertices, const unsigned char* triangles)
        : m_Record(record), m_Vertices(vertices), m_Triangles(triangles)
    {
    }

    std::uint32_t GetVertexCount() const;
    std::uint32_t GetTriangleCount() const;
    bool HasVertices() const { return m_Vertices != nullptr; }
    bool HasTriangles() const { return m_Triangles != nullptr; }
    // Needs HasVertices and i below GetVertexCount.
    Math::Vec3 GetVertexPosition(std::uint32_t i) const;
    // Index `corner` (0 to 2) of triangle i, as stored: callers check it against the vertex count. Needs
    // HasTriangles and i below GetTriangleCount.
    std::uint16_t GetTriangleIndex(std::uint32_t i, int corner) const;

private:
    const unsigned char* m_Record;
    const unsigned char* m_Vertices;
    const unsigned char* m_Triangles;
};

struct CollisionModel
{
    System::TVector<CollisionSphere> m_Spheres;
    System::TVector<CollisionBox> m_Boxes;
    System::TVector<CollisionMesh> m_Meshes;
};

// Appends the records of the chunks from the stream's position on to the model's lists, in file order,
// until "END." or the end of the data. The stream must sit in memory (a memory stream over the whole file);
// records of a byte-swapped stream are put into this machine's order in place. Damaged data (a chunk
// shorter than its header or reaching past the data, a mesh array lying over its mesh's head or the other
// array) ends the reading with one error line; the records before it stay, and so do those of a chunk
// reaching past the data that lie wholly inside it. False only for a stream that is not in memory.
// `readWhole`, when given, is set to whether the data was read to "END." or to its end without damage: the
// model then holds every record of the file.
bool LoadCollisionModel(System::IDataStream& stream, CollisionModel& model, bool* readWhole = nullptr);

} // namespace Vorn
