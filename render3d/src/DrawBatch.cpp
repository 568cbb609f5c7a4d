/*
 * Gathers primitives in one vertex and one index buffer and draws them later in the order they
 * were added. AddPrimitives reserves room that the caller fills, and opens a new state record
 * unless the primitives can join the current one. Render closes the last record and replays them
 * all. The first record is a placeholder that is never drawn, so the current record pointer is
 * valid even for an empty batch. Render leaves cursors and records as they are.
 */
#include "New3D/DrawBatch.h"

#include "New3D/AdditionalAlphaBlend.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DXDefaultVertices.h"
#include "New3D/MaterialManager.h"
#include "System/Failure.h"
#include "System/Log.h"

#include <cstring>

namespace New3D
{

namespace
{

// Primitives of a list stand alone, so two runs can be joined; joined strips or fans would grow
// extra primitives between them.
bool IsListType(PrimitiveType type)
{
    return type == PrimitiveType::PointList || type == PrimitiveType::LineList ||
           type == PrimitiveType::TriangleList;
}

// Strips and fans share vertices between primitives, so they have no fixed number and give 0.
unsigned VerticesPerPrimitive(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return 1;
    case PrimitiveType::LineList:
        return 2;
    case PrimitiveType::TriangleList:
        return 3;
    default:
        return 0;
    }
}

// Primitives drawn from n vertices or indices; 0 when n makes none.
unsigned PrimitiveCount(PrimitiveType type, unsigned n)
{
    // Leftover vertices are dropped: 7 make 2 listed triangles. A strip of 5 makes 3 triangles.
    // The guards for strips and fans keep the unsigned subtraction from wrapping at small n.
    switch (type)
    {
    case PrimitiveType::PointList:
        return n;
    case PrimitiveType::LineList:
        return n / 2;
    case PrimitiveType::LineStrip:
        return n >= 1 ? n - 1 : 0;
    case PrimitiveType::TriangleList:
        return n / 3;
    case PrimitiveType::TriangleFan:
    case PrimitiveType::TriangleStrip:
        return n >= 2 ? n - 2 : 0;
    default:
        return 0;
    }
}

} // namespace

template <typename Vertex> void DrawBatch<Vertex>::CloseCurrent()
{
    // Counts come from how far the cursors have moved since the record opened; until this runs,
    // the counts in an open record are out of date.
    m_Current->VertexCount = static_cast<unsigned>(m_VertexCursor - m_Current->FirstVertex);
    m_Current->IndexCount = static_cast<unsigned>(m_IndexCursor - m_Current->FirstIndex);
}

template <typename Vertex>
bool DrawBatch<Vertex>::Continues(System::EntityId material, const Math::Mat4& transform, PrimitiveType type,
                                  unsigned indexCount) const
{
    // Joining needs a list type, the same material and matrix, and no indices on either side.
    // Matrices are compared byte by byte, so 0.0 against -0.0 counts as a change and opens a new
    // record.
    return indexCount == 0 && m_IndexCursor == m_Current->FirstIndex &&
           m_Current != &m_StateChanges.front() && m_Current->Material == material &&
           m_Current->Type == type && IsListType(type) &&
           std::memcmp(&m_Current->Transform, &transform, sizeof(Math::Mat4)) == 0;
}

template <typename Vertex>
const char* DrawBatch<Vertex>::MissingCapacity(unsigned vertexCount, unsigned indexCount, bool wantsIndices,
                                               bool opensRecord) const
{
    // Opening a record needs one more free place after the current one.
    if (m_Current == &m_StateChanges.back() && opensRecord)
        return "states";
    // A batch built without an index buffer refuses any caller that wants indices, even for a
    // count of 0.
    if (wantsIndices && (m_Indices.empty() || static_cast<std::size_t>(m_Indices.data() + m_Indices.size() -
                                                                       m_IndexCursor) < indexCount))
        return "indices";
    if (static_cast<std::size_t>(m_Vertices.data() + m_Vertices.size() - m_VertexCursor) < vertexCount)
        return "vertices";
    return nullptr;
}

// Returns room for vertexCount vertices, which must be filled before Render, or null with the
// batch unchanged. Two triangle lists of 3 and 6 vertices with equal state end up as one record of
// 9 vertices, drawn as 3 triangles.
template <typename Vertex>
Vertex* DrawBatch<Vertex>::AddPrimitives(System::EntityId material, unsigned vertexCount,
                                         const Math::Mat4* transform, PrimitiveType type, unsigned indexCount,
                                         std::uint16_t** indices, bool check)
{
    VORN_ASSERT(transform);
    const bool continues = Continues(material, *transform, type, indexCount);
    // An opened record without vertices is taken over instead of closed.
    const bool reuse = m_Current != &m_StateChanges.front() && m_VertexCursor == m_Current->FirstVertex;
    // A checked call needs room for a record whether it opens one or not.
    const bool opensRecord = check || (!continues && !reuse);
    if (const char* missing = MissingCapacity(vertexCount, indexCount, indices != nullptr, opensRecord))
    {
        Tprintf("%s> not enough %s in a draw batch\n", check ? "WARNING" : "ERROR", missing);
        return nullptr;
    }
    if (!continues)
    {
        // The old record's counts have to be fixed before the cursors move on for the new one.
        CloseCurrent();
        if (!reuse)
            ++m_Current;
        StateChange& record = *m_Current;
        record.Material = material;
        record.Transform = *transform;
        record.Type = type;
        record.VerticesPerPrimitive = VerticesPerPrimitive(type);
        record.FirstVertex = m_VertexCursor;
        record.VertexCount = 0;
        record.FirstIndex = m_IndexCursor;
        record.IndexCount = 0;
        // The alpha in force now holds for the whole record, including primitives that join it
        // later.
        record.Alpha = GetAdditionalAlphaBlend();
    }
    if (indices)
    {
        *indices = m_IndexCursor;
        m_IndexCursor += indexCount;
    }
    Vertex* reserved = m_VertexCursor;
    m_VertexCursor += vertexCount;
    return reserved;
}

template <typename Vertex> void DrawBatch<Vertex>::Render()
{
    if (m_Current == &m_StateChanges.front())
        return;
    CloseCurrent();
    DX8RenderManager* renderer = DX8RenderManager::Inst();
    const MaterialManager* materials = MaterialManager::Inst();
    if (!renderer || !materials)
        return;
    // Starts at 1 to pass over the placeholder record.
    for (StateChange* record = &m_StateChanges[1]; record <= m_Current; ++record)
    {
        // Records hold a material id, looked up only now; a record whose material is not found is
        // skipped and the rest still draw.
        DX8Material* material = materials->QueryInlined(record->Material);
        if (!material)
            continue;
        renderer->SetCurrentMaterial(material, record->Alpha);
        if (record->IndexCount > 0)
            renderer->DrawIndexedPrimitive(record->Type, PrimitiveCount(record->Type, record->IndexCount),
                                           record->FirstVertex, record->VertexCount, record->FirstIndex, 2,
                                           &record->Transform, false);
        else
            renderer->DrawPrimitive(record->Type, PrimitiveCount(record->Type, record->VertexCount),
                                    record->FirstVertex, &record->Transform, false);
    }
}

// The member templates are defined in this source file, so another vertex type needs its own line
// here or it will not link.
template class DrawBatch<DXDefaultVertices::Lit>;
template class DrawBatch<DXDefaultVertices::Colored>;

} // namespace New3D
