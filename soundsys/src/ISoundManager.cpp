/*
 * Keeps loaded sounds in a registry, found by id or lower-cased name, and counts the references to
 * them. Load answers a known name from the registry, and otherwise has CreateSound make the sound
 * and registers it; Instanciate and RemoveInstance then raise and lower the count. A default sound
 * can stand in for files that fail to load, and lookups with id 0 resolve to it.
 */
#include "Sound/ISoundManager.h"

#include "System/IDDispenser.h"
#include "System/LoadersRepository.h"

namespace Sound
{

namespace
{

System::TString LowerCased(const System::TString& name)
{
    System::TString lower = name;
    lower.LowerCase();
    return lower;
}

} // namespace

ISoundManager::ISoundManager()
{
    System::LoadersRepository::Inst().RegisterLoader(kSoundClassId, this);
}

// Withdraws only its own registration, so another manager that has since taken the class id stays
// registered.
ISoundManager::~ISoundManager()
{
    // The remaining sounds are destroyed, each once, by the registry's own destructor.
    if (System::LoadersRepository::Inst().GetManager(kSoundClassId) == this)
        System::LoadersRepository::Inst().UnregisterLoader(kSoundClassId);
}

void ISoundManager::Clear()
{
    // Playback stops before the release, since a release may destroy a sound that a channel is
    // still using.
    StopAll();
    ReleaseEverySound();
}

bool ISoundManager::Load(const System::TString& name, LoadCallback callback, System::ClassId, void* userData,
                         unsigned flags)
{
    // Lower-casing lets "Horn.wav" and "horn.wav" share one record.
    System::TString key = LowerCased(name);
    System::EntityId known = GetResourceIdFromName(key);
    if (known != 0)
    {
        if (callback)
            callback(this, known, key, userData, true);
        return true;
    }

    System::EntityId id = System::IDDispenser::Inst().GetDynamicId(0);
    // Flag bit 0 asks for a 3D sound and bit 1 for a streaming one, so 3 asks for both.
    ISound* sound = CreateSound(id, key, (flags & 1) != 0, (flags & 2) != 0);
    if (!sound)
    {
        if (callback)
            callback(this, m_DefaultSoundId, key, userData, false);
        return false;
    }
    // CreateSound may hand back the default sound's own object. Comparing pointers detects this,
    // and no second record is added for that object.
    if (m_DefaultSoundId != 0 && sound == QuerySound(m_DefaultSoundId))
        id = m_DefaultSoundId; // the file could not be loaded: the default sound stands in
    else
        AddResource(sound, key, id, 0);
    if (callback)
        callback(this, id, key, userData, true);
    return true;
}

System::EntityId ISoundManager::Instanciate(System::EntityId id)
{
    if (!FindRecord(id))
        return 0;
    AddReference(id);
    return id;
}

void ISoundManager::RemoveInstance(System::EntityId id)
{
    ReleaseReference(id);
}

void* ISoundManager::Query(System::EntityId id)
{
    ResourceRecord* record = FindRecord(id != 0 ? id : m_DefaultSoundId);
    return record ? record->Object : nullptr;
}

bool ISoundManager::Exists(System::EntityId id) const
{
    return m_Resources.count(id != 0 ? id : m_DefaultSoundId) != 0;
}

void ISoundManager::LoadDefaultSound(const System::TString& name)
{
    System::TString key = LowerCased(name);
    System::EntityId id = System::IDDispenser::Inst().GetDynamicId(0);
    ISound* sound = CreateSound(id, key, false, false);
    // A file that cannot be loaded gives the current default sound back (or nothing).
    if (!sound || (m_DefaultSoundId != 0 && sound == QuerySound(m_DefaultSoundId)))
        return;
    AddResource(sound, key, id, 0);
    // This reference belongs to the manager itself, so balanced Instanciate and RemoveInstance
    // calls by users leave the default loaded.
    AddReference(id);
    m_DefaultSoundId = id;
}

bool ISoundManager::IsStreamingSound(System::EntityId id)
{
    ISound* sound = QuerySound(id);
    return sound && sound->IsStreaming();
}

bool ISoundManager::Is3D(System::EntityId id)
{
    ISound* sound = QuerySound(id);
    return sound && sound->Is3D();
}

bool ISoundManager::IsLoaded(System::EntityId id)
{
    ISound* sound = QuerySound(id);
    return sound && sound->IsLoaded();
}

void ISoundManager::OnResourceDestroyed(System::EntityId id)
{
    // Once the default's record goes, id 0 must no longer resolve to it.
    if (id == m_DefaultSoundId)
        m_DefaultSoundId = 0;
}

void ISoundManager::ReleaseEverySound()
{
    // From a copy of the ids: a release may destroy the record.
    System::TVector<System::EntityId> ids;
    GetResources(&ids);
    for (System::EntityId id : ids)
        RemoveInstance(id);
}

} // namespace Sound
