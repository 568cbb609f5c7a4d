/*
 * Builds sound effects from INI files and plays, updates and stops them by id. Load reads the
 * file, picks a concrete effect class from the "type" key of its "effect" section and registers
 * the new object under a fresh id. The play, stop and update calls look that id up and forward to
 * the object, doing nothing when the lookup gives null. The manager registers itself as loader for
 * its class id on construction and withdraws on destruction.
 */
#include "Sound/SoundEffectManager.h"

#include "INI/ConfigFile.h"
#include "Sound/BlendPitchEffect.h"
#include "Sound/BlendVolumeEffect.h"
#include "Sound/CarEngineEffect.h"
#include "System/FileAccessor.h"
#include "System/IDDispenser.h"
#include "System/IDataStream.h"
#include "System/LoadersRepository.h"
#include "System/Log.h"

#include <memory>
#include <vector>

namespace Sound
{

namespace
{

// Reads the whole file into the INI parser; false when it cannot be opened.
bool ReadConfigFile(const System::TString& name, INI::ConfigFile& file)
{
    System::FileAccessor* accessor = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(accessor ? accessor->Open(name, System::FileAccessor::Read)
                                                         : nullptr);
    // A null stream and one that is not open both count as a missing file; the unique_ptr deletes
    // the stream on every path.
    if (!stream || !stream->IsOpen())
        return false;
    std::vector<char> text(static_cast<std::size_t>(stream->GetSize()));
    // Only the length actually read is parsed, so a short read does not feed the buffer's
    // zero-filled rest to the parser.
    std::size_t length = static_cast<std::size_t>(stream->Read(text.data(), text.size()));
    file.Parse(text.data(), length, name.c_str());
    return true;
}

// The effect types differ here only in their class, so one template creates, identifies and loads
// them all. The raw pointer passes through the Load...Effect methods to AddResource.
template <typename Effect>
ISoundEffect* MakeEffect(System::EntityId id, INI::ConfigFile& file, const std::string& section)
{
    Effect* effect = new Effect();
    effect->SetId(id);
    effect->LoadEffectFromConfigFile(file, section);
    return effect;
}

} // namespace

SoundEffectManager::SoundEffectManager()
{
    System::LoadersRepository::Inst().RegisterLoader(kSoundEffectClassId, this);
}

SoundEffectManager::~SoundEffectManager()
{
    // Destroying an effect can release its sounds: CarEngineEffect's destructor does so only while
    // a sound manager still exists.
    Clear();
    if (System::LoadersRepository::Inst().GetManager(kSoundEffectClassId) == this)
        System::LoadersRepository::Inst().UnregisterLoader(kSoundEffectClassId);
}

void SoundEffectManager::Clear()
{
    // Works from a copied list of ids, because RemoveInstance may destroy a record and change the
    // registry being walked.
    System::TVector<System::EntityId> ids;
    GetResources(&ids);
    for (System::EntityId id : ids)
        RemoveInstance(id);
}

const char* SoundEffectManager::GetName() const
{
    return "ISoundEffectManager";
}

System::EntityId SoundEffectManager::GetId() const
{
    return 0xA12354BD;
}

bool SoundEffectManager::Load(const System::TString& name, LoadCallback callback, System::ClassId,
                              void* userData, unsigned)
{
    System::EntityId known = GetResourceIdFromName(name);
    // A name already registered is answered with its id, without reading the file again. Unlike in
    // ISoundManager, the name is not lower-cased first.
    if (known != 0)
    {
        if (callback)
            callback(this, known, name, userData, true);
        return true;
    }

    INI::ConfigFile file;
    if (!ReadConfigFile(name, file))
    {
        Tprintf("ERROR> Sound effect config File not found : %s\n", name.c_str());
        if (callback)
            callback(this, 0, name, userData, false);
        return false;
    }

    // The type comes from "effect"; the "section" value only names the section passed to the
    // effect's own loader, and CarEngineEffect ignores it.
    file.SetCurrentSection("effect");
    std::string type = file.ReadString("type", "");
    std::string section = file.ReadString("section", "");
    using Loader =
        ISoundEffect* (SoundEffectManager::*)(System::EntityId, INI::ConfigFile&, const std::string&);
    // The match is exact and case-sensitive: "CarEngine" selects no loader, and the load then
    // fails with id 0.
    Loader loader = type == "blendvolume"  ? &SoundEffectManager::LoadBlendVolumeEffect
                    : type == "blendpitch" ? &SoundEffectManager::LoadBlendPitchEffect
                    : type == "carengine"  ? &SoundEffectManager::LoadCarEngineEffect
                                           : nullptr;
    if (!loader)
    {
        if (callback)
            callback(this, 0, name, userData, false);
        return false;
    }
    // Drawn only once the type is known, so a failed load uses up no id. The effect and its
    // registry record share this id.
    System::EntityId id = System::IDDispenser::Inst().GetDynamicId(0);
    AddResource((this->*loader)(id, file, section), name, id, 0);
    if (callback)
        callback(this, id, name, userData, true);
    return true;
}

System::EntityId SoundEffectManager::Instanciate(System::EntityId id)
{
    // An unknown id gives 0 and takes no reference. A known one comes back unchanged: instances
    // are not copies, so the holders share one effect object and its state.
    if (!FindRecord(id))
        return 0;
    AddReference(id);
    return id;
}

void SoundEffectManager::RemoveInstance(System::EntityId id)
{
    ReleaseReference(id);
}

void* SoundEffectManager::Query(System::EntityId id)
{
    ResourceRecord* record = FindRecord(id);
    return record ? record->Object : nullptr;
}

bool SoundEffectManager::Exists(System::EntityId id) const
{
    return m_Resources.count(id) != 0;
}

void SoundEffectManager::PlayEffect(System::EntityId id, EffectParams& params)
{
    if (ISoundEffect* effect = QueryEffect(id))
        effect->PlayEffect(params);
}

void SoundEffectManager::StopEffect(System::EntityId id)
{
    if (ISoundEffect* effect = QueryEffect(id))
        effect->StopEffect();
}

void SoundEffectManager::UpdateEffect(System::EntityId id, EffectParams& params)
{
    if (ISoundEffect* effect = QueryEffect(id))
        effect->UpdateEffect(params);
}

ISoundEffect* SoundEffectManager::LoadBlendVolumeEffect(System::EntityId id, INI::ConfigFile& file,
                                                        const std::string& section)
{
    return MakeEffect<BlendVolumeEffect>(id, file, section);
}

ISoundEffect* SoundEffectManager::LoadBlendPitchEffect(System::EntityId id, INI::ConfigFile& file,
                                                       const std::string& section)
{
    return MakeEffect<BlendPitchEffect>(id, file, section);
}

ISoundEffect* SoundEffectManager::LoadCarEngineEffect(System::EntityId id, INI::ConfigFile& file,
                                                      const std::string& section)
{
    return MakeEffect<CarEngineEffect>(id, file, section);
}

} // namespace Sound
