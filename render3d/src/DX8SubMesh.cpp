/*
 * Holds one part of a mesh: its primitive batches, vertex buffer and material instance, which it
 * owns and frees in its destructor. Copying duplicates those three instead of sharing them. The
 * vertex accessors forward to the vertex buffer and, without one, return a default vector or do
 * nothing.
 */
#include "New3D/DX8SubMesh.h"

#include "New3D/DX8PrimitiveBatch.h"
#include "New3D/DX8VertexBuffer.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshFormat.h"
#include "System/Failure.h"

#include <algorithm>

namespace New3D
{

namespace
{

// Id 0 means no material. The manager is tested as well, so a submesh can still be destroyed when
// there is no manager.
void ReleaseMaterial(System::EntityId material)
{
    MaterialManager* materials = MaterialManager::Inst();
    if (material != 0 && materials)
        materials->RemoveInstance(material);
}

// Reverses the whole list: 0 1 2 3 4 5 becomes 5 4 3 2 1 0. In a triangle list this flips the
// winding of each triangle and also the order of the triangles.
template <typename Index> void Reverse(void* indices, std::uint32_t count)
{
    Index* first = static_cast<Index*>(indices);
    std::reverse(first, first + count);
}

} // namespace

DX8SubMesh::DX8SubMesh(const DX8SubMesh& other)
    : m_FourCC(other.m_FourCC), m_MatFourCC(other.m_MatFourCC), m_MatrixIndex(other.m_MatrixIndex),
      m_BoundingInfo(other.m_BoundingInfo)
{
    m_Batches.reserve(other.m_Batches.size());
    for (const DX8PrimitiveBatch* batch : other.m_Batches)
        m_Batches.push_back(new DX8PrimitiveBatch(*batch));
    MaterialManager* materials = MaterialManager::Inst();
    if (other.m_Material != 0 && materials)
        m_Material = materials->CloneInstance(other.m_Material);
    if (other.m_VertexBuffer)
        m_VertexBuffer = new DX8VertexBuffer(*other.m_VertexBuffer);
}

DX8SubMesh::~DX8SubMesh()
{
    delete m_VertexBuffer;
    for (DX8PrimitiveBatch* batch : m_Batches)
        delete batch;
    ReleaseMaterial(m_Material);
}

// Takes over the instance and gives back the old one. Without the early return, setting the same
// id again would remove the instance still in use.
void DX8SubMesh::SetMaterial(System::EntityId id)
{
    if (id == m_Material)
        return;
    ReleaseMaterial(m_Material);
    m_Material = id;
}

// The bounds must have been set before this is called, as the reference comes from dereferencing
// them.
const BoundingInfo& DX8SubMesh::GetBoundingInfo() const
{
    VORN_ASSERT(m_BoundingInfo && "the reader sets the bounds");
    return *m_BoundingInfo;
}

// Takes ownership of the buffer; the equality test keeps it from being deleted and then stored.
void DX8SubMesh::SetVertexBuffer(DX8VertexBuffer* buffer)
{
    if (buffer == m_VertexBuffer)
        return;
    delete m_VertexBuffer;
    m_VertexBuffer = buffer;
}

// Counts up to the highest bone used, not the distinct bones: entries for bones 2, 7 and 4 give 8.
// A skinned submesh without palettes gives 0.
std::uint32_t DX8SubMesh::GetTransformCount() const
{
    if (!GetIsSkinned())
        return 1;
    std::uint32_t count = 0;
    for (const SkinPalette* palette : m_SkinClusters)
    {
        for (std::uint32_t k = 0; k < palette->EntryCount; ++k)
            count = std::max(count, palette->GetEntry(k).Bone + 1);
    }
    return count;
}

std::uint32_t DX8SubMesh::GetVertexCount() const
{
    return m_VertexBuffer ? m_VertexBuffer->GetVertexCount() : 0;
}

Math::Vec3 DX8SubMesh::GetVertexPosition(std::uint32_t index) const
{
    return m_VertexBuffer ? m_VertexBuffer->GetPosition(index) : Math::Vec3();
}

void DX8SubMesh::SetVertexPosition(std::uint32_t index, const Math::Vec3& position)
{
    if (m_VertexBuffer)
        m_VertexBuffer->SetPosition(index, position);
}

Math::Vec3 DX8SubMesh::GetVertexNormal(std::uint32_t index) const
{
    return m_VertexBuffer ? m_VertexBuffer->GetNormal(index) : Math::Vec3();
}

void DX8SubMesh::SetVertexNormal(std::uint32_t index, const Math::Vec3& normal)
{
    if (m_VertexBuffer)
        m_VertexBuffer->SetNormal(index, normal);
}

void DX8SubMesh::ReverseIndices()
{
    for (DX8PrimitiveBatch* batch : m_Batches)
    {
        DX8PrimitiveBatch::IndexArrayLock lock;
        // A batch that cannot be locked keeps its order while the others are still reversed.
        if (!batch->LockIndices(lock))
            continue;
        switch (lock.Type)
        {
        case IndexType::Index16:
            Reverse<std::uint16_t>(lock.Indices, lock.IndexCount);
            break;
        case IndexType::Index32:
            Reverse<std::uint32_t>(lock.Indices, lock.IndexCount);
            break;
        default:
            break;
        }
        batch->UnlockIndices();
    }
}

} // namespace New3D
