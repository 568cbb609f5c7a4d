/*
 * Loads animation files into groups and answers lookups by group, name or id. A load reads the
 * whole file, parses it, hands the animations to their groups and records under the given name
 * which groups it filled. That record lets a reload empty the groups the file no longer has, and
 * lets an unload empty them all. Emptied groups stay in the list, so pointers to them remain
 * valid.
 */
#include "Anim/AnimationManager.h"

#include "AnimationFileReader.h"
#include "Uncompression.h"

#include "Anim/AnimGroup.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "System/MemoryAllocator.h"

#include <algorithm>
#include <memory>

namespace Anim
{

// Falls back to the default allocator while no manager is alive, so leaves can expand their
// animations without one.
System::MemoryAllocator& CurrentUncompressionAllocator()
{
    return AnimationManager::IsAlive()
               ? AnimationManager::Inst().GetAnimUncompressionAllocator()
               : System::MemoryAllocator::GetAllocator(System::MemoryAllocator::Default);
}

namespace
{

// The whole file, or false with an ERROR line.
bool ReadWholeFile(const System::TString& path, System::TVector<unsigned char>& data)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(path, System::FileAccessor::Read)
                                                      : nullptr);
    if (!stream)
    {
        Tprintf("ERROR> Couldn't open animation file '%s'\n", path.c_str());
        return false;
    }
    data.resize(stream->GetSize());
    // A short read counts as failure, so the parser never sees a partly filled buffer.
    if (stream->Read(data.data(), data.size()) != data.size())
    {
        Tprintf("ERROR> Couldn't read animation file '%s'\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

AnimationManager::AnimationManager()
    : m_Uncompression(&System::MemoryAllocator::GetAllocator(System::MemoryAllocator::Default))
{
}

AnimationManager::~AnimationManager() = default;

bool AnimationManager::LoadBinaryFile(const System::TString& path, const System::TString& name, bool asGroup,
                                      AnimGroup** out, bool uncompress, bool verbose)
{
    // Cleared first so that every failure leaves null; on success it is set only when the file was
    // loaded as one group.
    if (out)
        *out = nullptr;
    System::TVector<unsigned char> data;
    if (!ReadWholeFile(path, data))
        return false;
    System::TVector<ReadGroup> read = ReadAnimationFile(data.data(), data.size(), path.c_str());

    if (asGroup)
    {
        // The whole file is one group.
        for (std::size_t i = 1; i < read.size(); ++i)
            read[0].Animations.insert(read[0].Animations.end(), read[i].Animations.begin(),
                                      read[i].Animations.end());
        read.resize(read.empty() ? 0 : 1);
        if (!read.empty())
            read[0].Name = name;
    }
    std::size_t count = 0;
    for (const ReadGroup& group : read)
        count += group.Animations.size();
    // Returns before any group is touched, so a failed reload keeps what was loaded earlier. Past
    // this point at least one group exists, which the use of the first filled one below relies on.
    if (count == 0)
    {
        Tprintf("ERROR> No animation loaded from '%s'\n", path.c_str());
        return false;
    }

    System::TVector<AnimGroup*> filled;
    for (const ReadGroup& group : read)
    {
        AnimGroup* target = QueryGroup(group.Name, true);
        // The group takes over the references here, so the lists read from the file must not be
        // released afterwards.
        target->Refill(group.Animations);
        filled.push_back(target);
        if (uncompress)
            target->Expand(*m_Uncompression);
        if (verbose)
            Tprintf("DEBUG> Animation group '%s': %zu animations\n", target->GetName().c_str(),
                    target->GetNumAnimations());
    }
    // Groups the name loaded before and this file no longer has are emptied.
    for (AnimGroup* previous : m_Files[name])
        if (std::find(filled.begin(), filled.end(), previous) == filled.end())
            previous->Empty();
    m_Files[name] = filled;
    if (asGroup && out)
        *out = filled.front();
    return true;
}

bool AnimationManager::UnloadBinaryFile(const System::TString& name)
{
    const auto found = m_Files.find(name);
    if (found == m_Files.end())
        return false;
    // Animations still referenced elsewhere, by a leaf for instance, live on until that reference
    // is released.
    for (AnimGroup* group : found->second)
        group->Empty();
    m_Files.erase(found);
    return true;
}

AnimGroup* AnimationManager::QueryGroup(const System::TString& name, bool create)
{
    for (const auto& group : m_Groups)
        if (group->GetName() == name)
            return group.get();
    if (!create)
        return nullptr;
    // Groups are held by pointer, so the address returned stays good when the list grows.
    m_Groups.push_back(std::make_unique<AnimGroup>(name));
    return m_Groups.back().get();
}

AnimationContainer* AnimationManager::Query(const System::TString& name, const AnimGroup* group) const
{
    if (!group)
        return nullptr;
    AnimationContainer* container = group->Find(name);
    if (!container)
        Tprintf("WARNING> No animation '%s' in group '%s'\n", name.c_str(), group->GetName().c_str());
    return container;
}

// When several groups hold the same id, the group created first wins.
KeyframedAnimation* AnimationManager::GetAnimData(System::EntityId id) const
{
    for (const auto& group : m_Groups)
        if (KeyframedAnimation* animation = group->FindById(id))
            return animation;
    return nullptr;
}

void AnimationManager::PlayOnBuffer(System::EntityId id, AnimationBuffer* buffer, const ChannelMask& mask,
                                    float frame, float previous, System::TVector<AnimEvent>* events,
                                    bool calculateOffset, bool rootMotion)
{
    // An unknown id leaves the buffer and the events as they were, without a log line.
    if (KeyframedAnimation* animation = GetAnimData(id))
        animation->EvaluateWith(buffer, mask, frame, previous, events, calculateOffset, rootMotion);
}

void AnimationManager::FlushUncompressedAnimations()
{
    for (const auto& group : m_Groups)
        group->FreeExpanded();
}

} // namespace Anim
