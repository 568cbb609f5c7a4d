// A fixed-capacity store of immediate vertices, 16-bit indices and state-change records (runs of
// primitives sharing a material, a transform and a primitive type), filled during a frame and
// drawn in one go. All storage is allocated at construction and reused every frame; a request past
// a capacity is refused and changes nothing. Made for the two vertex formats of DXDefaultVertices.
#pragma once

#include "Math/Mat4.h"
#include "New3D/IDisplayListElement.h"
#include "New3D/RenderStates.h"
#include "System/EntityId.h"
#include "System/TVector.h"

#include <cstdint>

namespace New3D
{

template <typename Vertex> class DrawBatch : public IDisplayListElement
{
public:
    struct StateChange
    {
        System::EntityId Material = 0; // 0 is the default material
        Math::Mat4 Transform;
        PrimitiveType Type = PrimitiveType::TriangleList;
        unsigned VerticesPerPrimitive = 3;
        Vertex* FirstVertex = nullptr;
        unsigned VertexCount = 0;
        std::uint16_t* FirstIndex = nullptr;
        unsigned IndexCount = 0;
        float Alpha = 1.0f;
    };

    // Record 0 of the state changes is a sentinel that is never drawn, so a batch holds
    // maxStateChanges runs.
    DrawBatch(unsigned maxVertices, unsigned maxStateChanges, unsigned maxIndices)
        : m_StateChanges(maxStateChanges + 1), m_Vertices(maxVertices, Vertex{}), m_Indices(maxIndices, 0)
    {
        Reset();
    }

    // Reserves vertexCount vertices for the caller to fill, drawn with the material id (0: the
    // default material), a copy of the transform and the primitive type; with indices given, also
    // indexCount 16-bit indices, counted from the run's first vertex, whose address goes to *indices.
    // Continues the current run when nothing but vertices is added to a run of the same material,
    // list type and transform. Null, changing nothing, when a capacity would be passed: a WARNING line
    // with check set (which also refuses any call once the last run is open), an ERROR line without.
    // A batch made without indices refuses every index request.
    Vertex* AddPrimitives(System::EntityId material, unsigned vertexCount, const Math::Mat4* transform,
                          PrimitiveType type, unsigned indexCount, std::uint16_t** indices, bool check);
    // Draws every run recorded since the last reset through the render manager, each with its
    // material and the alpha blend it was recorded under; a run whose material id resolves to nothing
    // is skipped. The batch stays as it is, to be rendered again or reset.
    void Render();

    void Reset() override
    {
        StateChange& sentinel = m_StateChanges.front();
        sentinel = StateChange{};
        sentinel.FirstVertex = m_Vertices.data();
        sentinel.FirstIndex = m_Indices.empty() ? nullptr : m_Indices.data();
        m_Current = &sentinel;
        m_VertexCursor = m_Vertices.data();
        m_IndexCursor = sentinel.FirstIndex;
    }

    // Gives every run recorded since the last reset this transform: a batch filled once in its owner's
    // local space is drawn wherever the owner is.
    void SetTransform(const Math::Mat4& transform)
    {
        for (StateChange* run = m_StateChanges.data() + 1; run <= m_Current; ++run)
            run->Transform = transform;
    }
    System::EntityId GetMaterial() const override { return m_Current->Material; }

    unsigned GetMaxVertices() const { return static_cast<unsigned>(m_Vertices.size()); }
    unsigned GetMaxStateChanges() const { return static_cast<unsigned>(m_StateChanges.size() - 1); }
    unsigned GetMaxIndices() const { return static_cast<unsigned>(m_Indices.size()); }

private:
    // Which capacity the call would pass, as the text of its log line; null when it fits.
    const char* MissingCapacity(unsigned vertexCount, unsigned indexCount, bool wantsIndices,
                                bool opensRecord) const;
    bool Continues(System::EntityId material, const Math::Mat4& transform, PrimitiveType type,
                   unsigned indexCount) const;
    // Fills in the counts of the current record from the cursors.
    void CloseCurrent();

    System::TVector<StateChange> m_StateChanges;
    System::TVector<Vertex> m_Vertices;
    System::TVector<std::uint16_t> m_Indices;
    StateChange* m_Current = nullptr;
    Vertex* m_VertexCursor = nullptr;
    std::uint16_t* m_IndexCursor = nullptr;
};

} // namespace New3D
