// Keeps the sound effects described by INI files, by name and id, with reference counts like
// the sound manager's; the effects load and play their sounds through the sound manager.
// Section "effect", key "type": "blendvolume", "blendpitch" or "carengine"; key "section": the
// section that holds a blend's two sounds.
#pragma once

#include "Sound/ISoundEffect.h"
#include "System/Singleton.h"
#include "System/TResourceManager.h"

namespace Sound
{

class SoundEffectManager : public System::TResourceManager<ISoundEffect>,
                           public System::Singleton<SoundEffectManager>
{
public:
    static constexpr System::ClassId kSoundEffectClassId = 0x8F5317DA;

    // Makes the manager once, registers it as the loader of sound effects and with the managers
    // manager, which owns it from then on; gives the singleton in any case.
    static SoundEffectManager* CreateInst() { return &CreateInstance(); }
    // The singleton, or null.
    static SoundEffectManager* Inst() { return Instance(); }

    SoundEffectManager();
    ~SoundEffectManager() override;

    // Releases one reference of every effect.
    void Clear() override;
    const char* GetName() const override;
    System::EntityId GetId() const override;

    // Reads the INI file of that name through the file accessor and makes its effect.
    bool Load(const System::TString& name, LoadCallback callback, System::ClassId classId, void* userData,
              unsigned flags) override;
    System::EntityId Instanciate(System::EntityId id) override;
    void RemoveInstance(System::EntityId id) override;
    // The ISoundEffect of the id, or null.
    void* Query(System::EntityId id) override;
    ISoundEffect* QueryEffect(System::EntityId id) { return static_cast<ISoundEffect*>(Query(id)); }
    bool Exists(System::EntityId id) const override;
    System::EntityId GetResource(System::EntityId id) const override { return id; }
    void GetFileExts(System::TVector<System::TString>*) const override {}
    bool StripOffExtension() const override { return false; }
    void ReloadAllResources() override {}
    void ReloadResource(System::EntityId) override {}

    // The effect's own operation; an unknown id does nothing.
    void PlayEffect(System::EntityId id, EffectParams& params);
    void StopEffect(System::EntityId id);
    void UpdateEffect(System::EntityId id, EffectParams& params);

protected:
    ISoundEffect* LoadBlendVolumeEffect(System::EntityId id, INI::ConfigFile& file,
                                        const std::string& section);
    ISoundEffect* LoadBlendPitchEffect(System::EntityId id, INI::ConfigFile& file,
                                       const std::string& section);
    ISoundEffect* LoadCarEngineEffect(System::EntityId id, INI::ConfigFile& file, const std::string& section);
};

} // namespace Sound
