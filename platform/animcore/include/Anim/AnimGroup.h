// A named group of animations, as a file loaded them, and the container by which the group holds each one.
// Groups belong to the animation manager and live as long as it: unloading or reloading a file empties or
// refills the same group objects, so callers may keep pointers to them.
#pragma once

#include "System/EntityId.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <memory>

namespace System
{
class MemoryAllocator;
}

namespace Anim
{

class KeyframedAnimation;

// Holds one reference on its animation while the group holds the container.
class AnimationContainer
{
public:
    // Takes over one reference on `animation` (not null).
    explicit AnimationContainer(KeyframedAnimation* animation) : m_Animation(animation) {}
    ~AnimationContainer();
    AnimationContainer(const AnimationContainer&) = delete;
    AnimationContainer& operator=(const AnimationContainer&) = delete;

    // The animation; callers that keep it beyond the group's next unload take their own reference.
    KeyframedAnimation* GetAnim() const { return m_Animation; }

private:
    KeyframedAnimation* m_Animation;
};

class AnimGroup
{
public:
    explicit AnimGroup(const System::TString& name) : m_Name(name) {}
    AnimGroup(const AnimGroup&) = delete;
    AnimGroup& operator=(const AnimGroup&) = delete;

    const System::TString& GetName() const { return m_Name; }
    // The container of the animation of that name (case counts), or null.
    AnimationContainer* Find(const System::TString& name) const;
    // The first animation of the group with that id, or null.
    KeyframedAnimation* FindById(System::EntityId id) const;
    std::size_t GetNumAnimations() const { return m_ByName.size(); }

    // Replaces the content with `animations`, taking over one reference on each; a name met twice keeps the
    // first (the other is released).
    void Refill(const System::TVector<KeyframedAnimation*>& animations);
    // Drops every container: animations nobody else holds are freed.
    void Empty();
    // Expands the rotations of every animation of the group from `allocator`.
    void Expand(System::MemoryAllocator& allocator);
    // Frees the expanded rotations of every animation of the group.
    void FreeExpanded();

private:
    System::TString m_Name;
    System::TMap<System::TString, std::unique_ptr<AnimationContainer>> m_ByName;
    // The first animation of each id; the containers hold the references.
    System::TMap<System::EntityId, KeyframedAnimation*> m_ById;
};

} // namespace Anim
