// A fixed-capacity store of immediate vertices, 16-bit indices and state-change records (runs of
// primitives sharing a material, a transform and a primitive type), filled during a frame and
// drawn in one go. All storage is allocated at construction and reused every frame.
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

    System::EntityId GetMaterial() const override { return m_Current->Material; }

    unsigned GetMaxVertices() const { return static_cast<unsigned>(m_Vertices.size()); }
    unsigned GetMaxStateChanges() const { return static_cast<unsigned>(m_StateChanges.size() - 1); }
    unsigned GetMaxIndices() const { return static_cast<unsigned>(m_Indices.size()); }

private:
    System::TVector<StateChange> m_StateChanges;
    System::TVector<Vertex> m_Vertices;
    System::TVector<std::uint16_t> m_Indices;
    StateChange* m_Current = nullptr;
    Vertex* m_VertexCursor = nullptr;
    std::uint16_t* m_IndexCursor = nullptr;
};

} // namespace New3D
