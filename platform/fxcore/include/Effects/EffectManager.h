// The effects of the game by file name ("name.emt" or "name.seq", extension included), and the playing
// instances made of them. The loader of effect instances: managed pointers to EffectInstance reach it.
#pragma once

#include "Effects/EffectDescription.h"
#include "Effects/EffectInstance.h"
#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TResourceManager.h"

#include <memory>

namespace Effects
{

class EffectManager : public System::TResourceManager<EffectDescription>,
                      public System::Singleton<EffectManager>
{
public:
    static constexpr System::EntityId ManagerId = 0x4D51DA9A;

    static EffectManager* CreateInst() { return &CreateInstance(); }
    // Null before CreateInst and after the managers registry destroyed the manager.
    static EffectManager* Inst() { return Instance(); }

    const char* GetName() const override { return "EffectManager"; }
    System::EntityId GetId() const override { return ManagerId; }
    // Drops every instance; the effects go with their last reference.
    void Clear() override;

    // Reads the effect file the first time the name comes; a file that cannot be read gives an effect
    // without emitters (the reader logs it), so the load itself always succeeds.
    bool Load(const System::TString& name, LoadCallback callback, System::ClassId classId, void* userData,
              unsigned flags) override;
    // A new instance, playing, holding one reference on the effect.
    System::EntityId Instanciate(System::EntityId resourceId) override;
    void RemoveInstance(System::EntityId instanceId) override;
    // The EffectInstance of the id, or null.
    void* Query(System::EntityId instanceId) override { return QueryInstance(instanceId); }
    EffectInstance* QueryInstance(System::EntityId instanceId) const;
    bool Exists(System::EntityId instanceId) const override { return m_Instances.count(instanceId) != 0; }
    System::EntityId GetResource(System::EntityId instanceId) const override;
    void GetFileExts(System::TVector<System::TString>* extensions) const override;
    bool StripOffExtension() const override { return false; }
    // Effect files are read once; changing them takes a new run.
    void ReloadAllResources() override {}
    void ReloadResource(System::EntityId) override {}

private:
    friend class System::Singleton<EffectManager>;
    EffectManager();
    ~EffectManager() override;

    struct PlayingInstance
    {
        System::EntityId resource = 0;
        std::unique_ptr<EffectInstance> effect;
    };
    System::TMap<System::EntityId, PlayingInstance> m_Instances;
};

} // namespace Effects
