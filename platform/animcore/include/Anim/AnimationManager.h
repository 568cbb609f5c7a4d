// animcore: key-framed skeletal animation. The animation manager loads animation files into named groups
// of KeyframedAnimation; trees of nodes (leaves playing one animation, blenders mixing them) are evaluated
// each frame into pose buffers (AnimationBuffer) that a skeleton (Skeleton) turns into joint matrices.
//
// Ownership: the manager owns the groups, which live as long as it; a group holds its animations by
// reference, as does each leaf playing one. Nodes belong to whoever made them. Events of the nodes go out as
// messages through the post office the manager is given, from the manager's id.
//
// Rule of use: one manager per process, made by CreateInst and owned by the managers registry.
#pragma once

#include "Anim/AnimationBuffer.h"
#include "Anim/KeyframedAnimation.h"
#include "System/EntityId.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <memory>

namespace Msg
{
class IMessageManager;
}

namespace System
{
class MemoryAllocator;
}

namespace Anim
{

class AnimGroup;
class AnimationContainer;

class AnimationManager : public System::IManager, public System::Singleton<AnimationManager>
{
public:
    static constexpr System::EntityId ManagerId = 0x4E1A7C05;

    // Makes the manager and registers it with the managers registry on the first call.
    static AnimationManager& CreateInst() { return CreateInstance(); }
    // The manager; CreateInst must have run.
    static AnimationManager& Inst() { return ExistingInstance(); }
    static void DestroyInst() { DestroyInstance(); }

    const char* GetName() const override { return "AnimationManager"; }
    System::EntityId GetId() const override { return ManagerId; }
    bool NeedsUpdate() const override { return false; }

    // Where events are posted; not owned. Null: events are dropped with a WARNING.
    void SetPostOffice(Msg::IMessageManager* postOffice) { m_PostOffice = postOffice; }
    Msg::IMessageManager* GetPostOffice() const { return m_PostOffice; }

    // Loads the animation file at `path` under `name`. With `asGroup` the whole file becomes the group
    // `name`, returned in `out`; otherwise each of its groups fills the group of its own name. Loading a name
    // again refills the same groups. `uncompress` expands the rotations at once; `verbose` logs a DEBUG line
    // per group. False, with `out` null, when nothing loads (the groups then stay as they were).
    bool LoadBinaryFile(const System::TString& path, const System::TString& name, bool asGroup,
                        AnimGroup** out, bool uncompress, bool verbose);
    // Empties the groups loaded under `name`; false when nothing was.
    bool UnloadBinaryFile(const System::TString& name);

    // The group of that name; with `create`, an empty one is made when there is none; else null.
    AnimGroup* QueryGroup(const System::TString& name, bool create);
    // The container of the animation `name` of `group`; null for a null group, or with a WARNING for a name
    // the group lacks.
    AnimationContainer* Query(const System::TString& name, const AnimGroup* group) const;
    // The animation of that id in the earliest made group that has one, or null.
    KeyframedAnimation* GetAnimData(System::EntityId id) const;
    // Writes the pose of animation `id` (KeyframedAnimation::EvaluateWith); an unknown id writes nothing.
    void PlayOnBuffer(System::EntityId id, AnimationBuffer* buffer, const ChannelMask& mask, float frame,
                      float previous, System::TVector<AnimEvent>* events, bool calculateOffset,
                      bool rootMotion);

    // The allocator rotations expand from (allocator 0 until set); it must outlive the expansions.
    void SetAnimUncompressionAllocator(System::MemoryAllocator& allocator) { m_Uncompression = &allocator; }
    System::MemoryAllocator& GetAnimUncompressionAllocator() const { return *m_Uncompression; }
    // Frees the expanded rotations of every group's animations; they expand again when next used.
    void FlushUncompressedAnimations();

private:
    friend class System::Singleton<AnimationManager>;
    AnimationManager();
    ~AnimationManager() override;

    Msg::IMessageManager* m_PostOffice = nullptr;
    System::MemoryAllocator* m_Uncompression;
    System::TVector<std::unique_ptr<AnimGroup>> m_Groups; // in the order made
    System::TMap<System::TString, System::TVector<AnimGroup*>> m_Files;
};

} // namespace Anim
