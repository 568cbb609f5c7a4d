/*
 * Holds the submeshes of one mesh together with its bounds, unpack matrix and display distance.
 * The mesh owns its submeshes and one reference to a memory stream, and gives up both on
 * destruction. Bounds and unpack matrix must be set before their getters are called.
 */
#include "New3D/Mesh.h"

#include "New3D/DX8SubMesh.h"
#include "System/Failure.h"
#include "System/RefCountedMemoryStream.h"

namespace New3D
{

Mesh::~Mesh()
{
    for (DX8SubMesh* subMesh : m_SubMeshes)
        delete subMesh;
    SetRefCountedMemoryStream(nullptr);
}

void Mesh::SetRefCountedMemoryStream(System::RefCountedMemoryStream* stream)
{
    // The new one first: it may be the one held already.
    if (stream)
        stream->AddRef();
    if (m_Stream)
        m_Stream->Release();
    m_Stream = stream;
}

// Shrinking deletes the submeshes beyond the count; growing adds null entries to be filled by
// SetSubMesh.
void Mesh::SetNumSubMeshes(unsigned count)
{
    for (unsigned i = count; i < m_SubMeshes.size(); ++i)
        delete m_SubMeshes[i];
    m_SubMeshes.resize(count, nullptr);
}

void Mesh::SetSubMesh(unsigned index, DX8SubMesh* subMesh)
{
    VORN_ASSERT(index < m_SubMeshes.size());
    // Setting the same pointer again must not delete it.
    if (m_SubMeshes[index] != subMesh)
        delete m_SubMeshes[index];
    m_SubMeshes[index] = subMesh;
}

void Mesh::SetDisplayDist(float distance)
{
    m_DisplayDist = distance;
    // The square is stored as well, so the two fields must change together.
    m_DisplayDistSq = distance * distance;
}

const BoundingInfo& Mesh::GetBoundingInfo() const
{
    VORN_ASSERT(m_BoundingInfo && "the reader sets the bounds");
    return *m_BoundingInfo;
}

const Math::Mat4& Mesh::GetUnpackMatrix() const
{
    VORN_ASSERT(m_UnpackMatrix && "set before it is read");
    return *m_UnpackMatrix;
}

bool Mesh::LoadToVRam()
{
    m_State = State::Loaded;
    return true;
}

} // namespace New3D
