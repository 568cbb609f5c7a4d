// The drawable unit of a mesh: one vertex buffer, the primitive batches that draw it, one material
// instance, the skin clusters of a skinned part, its bounds and names. The sub-mesh owns its buffer,
// its batches and its material instance; the skin clusters and the bounds stay in the mesh file's
// memory, which must outlive the sub-mesh and its copies. A sub-mesh is skinned exactly when it has
// a skin cluster; the clusters divide its batches in order.
#pragma once

#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/FourCC.h"
#include "System/TVector.h"

#include <cstdint>

namespace New3D
{

struct BoundingInfo;
struct SkinPalette;
class DX8PrimitiveBatch;
class DX8VertexBuffer;

class DX8SubMesh
{
public:
    // No batches, clusters, material or vertex buffer; the reader sets the rest before use.
    DX8SubMesh() = default;
    // A rigid copy: its own buffers with the same bytes, one more instance of the same material, the
    // same bounds, the names and matrix index; no skin clusters.
    DX8SubMesh(const DX8SubMesh& other);
    DX8SubMesh& operator=(const DX8SubMesh&) = delete;
    // Deletes the buffer and the batches and gives the material instance back.
    ~DX8SubMesh();

    System::FourCC GetFourCC() const { return m_FourCC; }
    void SetFourCC(System::FourCC fourCC) { m_FourCC = fourCC; }
    // The local name of the material record; "NULL" without a material.
    System::FourCC GetMatFourCC() const { return m_MatFourCC; }
    void SetMatFourCC(System::FourCC fourCC) { m_MatFourCC = fourCC; }
    System::FourCC GetMaterialLocalName() const { return m_MatFourCC; }
    // The material instance (of the material manager); 0 for none.
    System::EntityId GetMaterial() const { return m_Material; }
    // Takes over the instance `id`, giving back the one held before; the same id changes nothing.
    void SetMaterial(System::EntityId id);
    std::uint32_t GetMatrixIndex() const { return m_MatrixIndex; }
    void SetMatrixIndex(std::uint32_t index) { m_MatrixIndex = index; }
    // Valid only once set.
    const BoundingInfo& GetBoundingInfo() const;
    void SetBoundingInfo(const BoundingInfo* bounds) { m_BoundingInfo = bounds; }
    // Null until set; the sub-mesh takes ownership.
    DX8VertexBuffer* GetVertexBuffer() { return m_VertexBuffer; }
    const DX8VertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    void SetVertexBuffer(DX8VertexBuffer* buffer);

    // The batches (owned), drawn in order.
    DX8PrimitiveBatch** GetPrimitiveBatches() { return m_Batches.data(); }
    const DX8PrimitiveBatch* const* GetPrimitiveBatches() const { return m_Batches.data(); }
    DX8PrimitiveBatch* GetPrimitiveBatch(std::uint32_t index) { return m_Batches[index]; }
    const DX8PrimitiveBatch* GetPrimitiveBatch(std::uint32_t index) const { return m_Batches[index]; }
    std::uint32_t GetPrimitiveBatchCount() const { return static_cast<std::uint32_t>(m_Batches.size()); }
    System::TVector<DX8PrimitiveBatch*>& AccessPrimitiveBatches() { return m_Batches; }

    // The skin clusters (file memory, not owned).
    const SkinPalette* const* GetSkinClusters() const { return m_SkinClusters.data(); }
    const SkinPalette* GetSkinCluster(std::uint32_t index) const { return m_SkinClusters[index]; }
    std::uint32_t GetSkinClusterCount() const { return static_cast<std::uint32_t>(m_SkinClusters.size()); }
    System::TVector<const SkinPalette*>& AccessSkinClusters() { return m_SkinClusters; }
    bool GetIsSkinned() const { return !m_SkinClusters.empty(); }
    // The transforms its drawing reads from its matrix index on: one when rigid; when skinned, one past the
    // highest bone its palettes name.
    std::uint32_t GetTransformCount() const;

    // Forwarded to the vertex buffer; 0 and zero vectors without one.
    std::uint32_t GetVertexCount() const;
    Math::Vec3 GetVertexPosition(std::uint32_t index) const;
    void SetVertexPosition(std::uint32_t index, const Math::Vec3& position);
    Math::Vec3 GetVertexNormal(std::uint32_t index) const;
    void SetVertexNormal(std::uint32_t index, const Math::Vec3& normal);

    // Reverses the index order of every batch: a triangle list's windings turn round.
    void ReverseIndices();

private:
    System::TVector<DX8PrimitiveBatch*> m_Batches;
    System::TVector<const SkinPalette*> m_SkinClusters;
    System::FourCC m_FourCC;
    System::FourCC m_MatFourCC;
    System::EntityId m_Material = 0;
    std::uint32_t m_MatrixIndex = 0;
    const BoundingInfo* m_BoundingInfo = nullptr;
    DX8VertexBuffer* m_VertexBuffer = nullptr;
};

} // namespace New3D
