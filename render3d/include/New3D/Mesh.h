// One level of detail of a LOD set: its sub-meshes (owned), its skeleton when it is skinned, its
// bounds, the distance from which it is shown, and a reference on the file memory that the
// skeleton, the bounds and the sub-meshes' records lie in.
#pragma once

#include "System/TVector.h"

#include <cstdint>

namespace Anim
{
class Skeleton;
}

namespace Math
{
struct Mat4;
}

namespace System
{
class RefCountedMemoryStream;
}

namespace New3D
{

struct BoundingInfo;
class DX8SubMesh;

class Mesh
{
public:
    struct State
    {
        enum eState
        {
            NotLoaded = 0,
            Loaded = 1,
        };
    };

    enum Flags : std::uint32_t
    {
        HasTransparentMaterial = 0x2, // set by the reader
    };

    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    // Deletes the sub-meshes, then releases the file memory.
    ~Mesh();

    // Releases the stream held so far and takes a reference on `stream` (null for none).
    void SetRefCountedMemoryStream(System::RefCountedMemoryStream* stream);
    System::RefCountedMemoryStream* GetRefCountedMemoryStream() const { return m_Stream; }

    // Resizes the sub-mesh array; new entries are null, dropped ones deleted.
    void SetNumSubMeshes(unsigned count);
    unsigned GetSubMeshCount() const { return static_cast<unsigned>(m_SubMeshes.size()); }
    // Entry `index`, below GetSubMeshCount.
    DX8SubMesh* GetSubMesh(unsigned index) { return m_SubMeshes[index]; }
    const DX8SubMesh* GetSubMesh(unsigned index) const { return m_SubMeshes[index]; }
    // Takes ownership of `subMesh`; one stored there before is deleted.
    void SetSubMesh(unsigned index, DX8SubMesh* subMesh);

    // Keeps the distance and its square.
    void SetDisplayDist(float distance);
    float GetDisplayDist() const { return m_DisplayDist; }
    float GetDisplayDistSq() const { return m_DisplayDistSq; }

    // Null for a rigid level; not owned (file memory).
    Anim::Skeleton* GetSkeleton() const { return m_Skeleton; }
    void SetSkeleton(Anim::Skeleton* skeleton) { m_Skeleton = skeleton; }
    // Valid only once set; not owned.
    const BoundingInfo& GetBoundingInfo() const;
    bool HasBoundingInfo() const { return m_BoundingInfo != nullptr; }
    void SetBoundingInfo(const BoundingInfo* bounds) { m_BoundingInfo = bounds; }
    // Valid only once set; not owned.
    const Math::Mat4& GetUnpackMatrix() const;
    void SetUnpackMatrix(const Math::Mat4* matrix) { m_UnpackMatrix = matrix; }

    std::uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(std::uint32_t flags) { m_Flags = flags; }

    // Kept and returned only.
    int GetSizeHint() const { return m_SizeHint; }
    void SetSizeHint(int hint) { m_SizeHint = hint; }
    Mesh* GetNext() const { return m_Next; }
    void SetNext(Mesh* next) { m_Next = next; }
    Mesh* GetPrev() const { return m_Prev; }
    void SetPrev(Mesh* prev) { m_Prev = prev; }
    int GetLocalScore() const { return m_LocalScore; }
    void SetLocalScore(int score) { m_LocalScore = score; }
    int GetAccessScore() const { return m_AccessScore; }
    void SetAccessScore(int score) { m_AccessScore = score; }

    // Only the state changes: the device buffers are made while loading.
    bool LoadToVRam();
    void UnloadFromVRam() { m_State = State::NotLoaded; }
    State::eState GetState() const { return m_State; }

private:
    System::TVector<DX8SubMesh*> m_SubMeshes;
    Anim::Skeleton* m_Skeleton = nullptr;
    const BoundingInfo* m_BoundingInfo = nullptr;
    System::RefCountedMemoryStream* m_Stream = nullptr;
    std::uint32_t m_Flags = 0;
    const Math::Mat4* m_UnpackMatrix = nullptr;
    float m_DisplayDist = 0.0f;
    float m_DisplayDistSq = 0.0f;
    int m_SizeHint = 0;
    Mesh* m_Next = nullptr;
    Mesh* m_Prev = nullptr;
    int m_LocalScore = -1;
    int m_AccessScore = 0;
    State::eState m_State = State::NotLoaded;
};

} // namespace New3D
