/*
 * Keeps the animations of one group, findable by name or by id. The name map owns containers, each
 * giving back one reference when destroyed, while the id map holds plain pointers to the same
 * animations.
 */
#include "Anim/AnimGroup.h"

#include "Anim/KeyframedAnimation.h"
#include "System/Log.h"

namespace Anim
{

AnimationContainer::~AnimationContainer()
{
    m_Animation->Release();
}

AnimationContainer* AnimGroup::Find(const System::TString& name) const
{
    const auto found = m_ByName.find(name);
    return found == m_ByName.end() ? nullptr : found->second.get();
}

KeyframedAnimation* AnimGroup::FindById(System::EntityId id) const
{
    const auto found = m_ById.find(id);
    return found == m_ById.end() ? nullptr : found->second;
}

// Takes over the caller's reference to each animation: a kept one is released by its container, a
// repeated name at once.
void AnimGroup::Refill(const System::TVector<KeyframedAnimation*>& animations)
{
    Empty();
    for (KeyframedAnimation* animation : animations)
    {
        if (m_ByName.count(animation->GetName()))
        {
            Tprintf("WARNING> Animation '%s' twice in group '%s', the first kept\n",
                    animation->GetName().c_str(), m_Name.c_str());
            animation->Release();
            continue;
        }
        m_ByName.emplace(animation->GetName(), std::make_unique<AnimationContainer>(animation));
        m_ById.emplace(animation->GetId(), animation);
    }
}

void AnimGroup::Empty()
{
    // The ids go first, as their pointers may dangle once the containers have released the
    // animations.
    m_ById.clear();
    m_ByName.clear();
}

void AnimGroup::Expand(System::MemoryAllocator& allocator)
{
    for (const auto& entry : m_ByName)
        entry.second->GetAnim()->Expand(allocator);
}

void AnimGroup::FreeExpanded()
{
    for (const auto& entry : m_ByName)
        entry.second->GetAnim()->FreeExpanded();
}

} // namespace Anim
