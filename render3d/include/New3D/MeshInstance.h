// One drawable use of a LOD set: the level of detail its owner chose, its transforms (one per joint
// of level 0's skeleton, or a single world matrix), a flag word, the selected material skin, per-
// instance material overrides keyed by the sub-meshes' material FourCC, and the one sub-mesh name a
// single-transform instance draws.
//
// Only the mesh manager makes and deletes instances; everybody else holds the instance id and turns
// it back into the object with MeshManager::Query. The container is the manager's.
//
// Skeletal frame order: a pose is written (SetAnimation, SetBind or SetTransform), tags may be read
// before preparing (EvaluateTagBeforePrepare), the display list calls Prepare when it queues the
// instance, which turns the local transforms into skinning matrices, and tags read afterwards use
// EvaluateTagAfterPrepare.
#pragma once

#include "Math/Mat4.h"
#include "System/ClassId.h"
#include "System/EntityId.h"
#include "System/FourCC.h"
#include "System/TMap.h"
#include "System/TString.h"

#include <cstdint>

namespace Anim
{
class AnimConstraints;
class AnimationBuffer;
class Skeleton;
} // namespace Anim

namespace New3D
{

class LodContainer;
class Mesh;

class MeshInstance
{
public:
    // The resource class id of mesh instances, the kind managed pointers to them name.
    static constexpr System::ClassId ResourceClassId = 0x079D2778;

    enum Flags : std::uint32_t
    {
        TransformsDirty = 0x2,    // Prepare recomputes the skinning matrices
        SkeletonInUse = 0x4,      // level 0 has a skeleton; Prepare works only with it
        SingleTransform = 0x8,    // one matrix; skeletal operations do nothing; only the filter draws
        AnimationHasScale = 0x10, // the pose scales some joint: Prepare keeps parent scale off the axes
    };

    // No container, no transforms, LOD 0, no skin, filter "NULL".
    explicit MeshInstance(System::EntityId resource);
    MeshInstance(const MeshInstance&) = delete;
    MeshInstance& operator=(const MeshInstance&) = delete;
    // Releases the selected skin; the container and the resource's count are the manager's.
    ~MeshInstance();

    // Attaches a LOD set (null for none) and sizes the transforms from level 0's skeleton. The array
    // never shrinks. A selected skin moves over: released on the old container, acquired again on the
    // new one when it has that index (else none is selected).
    void SetLodContainer(LodContainer* container);
    LodContainer* GetLodContainer() { return m_Container; }
    const LodContainer* GetLodContainer() const { return m_Container; }

    // The level to draw: the current index, or the last level when the index is past them; null
    // without a container or levels.
    Mesh* GetCurrentLod();
    const Mesh* GetCurrentLod() const;
    unsigned GetCurrentLodIndex() const { return m_CurrentLod; }
    // Stored as given; the owner keeps it below the container's level count.
    void SetCurrentLodIndex(unsigned index) { m_CurrentLod = index; }

    // The matrices in use: transform 0 places the instance, the others are its joints.
    unsigned GetNumTransforms() const { return m_TransformCount; }
    Math::Mat4* GetTransforms() { return m_Transforms; }
    const Math::Mat4* GetTransforms() const { return m_Transforms; }
    // `index` below GetNumTransforms.
    Math::Mat4& GetTransform(unsigned index) { return m_Transforms[index]; }
    // Marks the transforms dirty.
    void SetTransform(const Math::Mat4& matrix, unsigned index);

    std::uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(std::uint32_t flags) { m_Flags = flags; }
    void MakeDirty() { m_Flags |= TransformsDirty; }
    bool IsValid() const { return true; }
    System::EntityId GetResource() const { return m_Resource; }
    System::FourCC GetFourCCFilter() const { return m_FourCCFilter; }
    void SetFourCCFilter(System::FourCC filter) { m_FourCCFilter = filter; }
    // The container's constraints; null without a container.
    Anim::AnimConstraints* GetConstraints() const;

    // Selects skin `index` of the container (negative: none). An index past the skins changes nothing
    // (WARNING).
    void SetSkinIdx(int index);
    // Selects the first skin of exactly that name; an unknown name changes nothing.
    void SetSkinName(const System::TString& name);
    void ClearSkin() { SetSkinIdx(-1); }
    int GetSkinIdx() const { return m_SkinIndex; }

    bool HasMaterialOverride(System::FourCC materialName) const;
    // Sub-meshes whose material FourCC is `materialName` draw with `material` (0 hides them).
    void SetMaterialOverride(System::FourCC materialName, System::EntityId material);
    // A name without an override changes nothing.
    void RemoveMaterialOverride(System::FourCC materialName);
    // The material to draw a sub-mesh with: its override, else the selected skin's replacement of
    // its default material, else the default. 0 means the sub-mesh is not drawn.
    System::EntityId GetMaterialOverride(System::FourCC materialName, System::EntityId defaultMaterial) const;

    // Skeletal operations; all use the current level's skeleton and do nothing on a single-transform
    // instance.
    bool TagExists(System::FourCC name) const;
    // The tag's stored matrix (model space, or relative to its joint).
    const Math::Mat4& GetStaticTagMatrix(System::FourCC name) const;
    // The tag's matrix carried through the bind-pose local matrices of its joint chain (the root's
    // excluded).
    Math::Mat4 GetBindPoseTagMatrix(System::FourCC name) const;
    // The tag in world space for `buffer` (null: the bind pose) and `world`, before Prepare.
    void EvaluateTagBeforePrepare(System::FourCC name, const Anim::AnimationBuffer* buffer,
                                  const Math::Mat4& world, Math::Mat4* out) const;
    // The tag in world space from the prepared transforms.
    void EvaluateTagAfterPrepare(System::FourCC name, Math::Mat4* out) const;
    // Writes the pose into transforms 1 and up (each relative to its parent).
    void SetAnimation(const Anim::AnimationBuffer* buffer);
    // Puts transforms 1 and up back to the bind pose.
    void SetBind();
    // Turns dirty local transforms into skinning matrices, once per change.
    void Prepare();

private:
    // The current level's skeleton, or null.
    const Anim::Skeleton* CurrentSkeleton() const;
    // Joints the skeletal operations may touch: the skeleton's, never past the transforms.
    unsigned JointCount(const Anim::Skeleton& skeleton) const;
    // The joint index that carries a tag; the root for a number outside the joint table.
    static unsigned TagJoint(const Anim::Skeleton& skeleton, std::int32_t number);

    System::TMap<System::FourCC, System::EntityId> m_MaterialOverrides;
    int m_SkinIndex = -1;
    LodContainer* m_Container = nullptr;
    unsigned m_CurrentLod = 0;
    Math::Mat4* m_Transforms = nullptr;
    unsigned m_TransformCount = 0;
    System::EntityId m_Resource;
    std::uint32_t m_Flags = 0;
    System::FourCC m_FourCCFilter;
};

} // namespace New3D
