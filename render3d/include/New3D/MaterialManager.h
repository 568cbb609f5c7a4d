// The single owner of all materials. A name becomes a shared material: from the file name + ".mat"
// when it exists, otherwise a one-pass material around the texture of that name. Materials are also
// built from MaterialSourceData records (mesh files, recoloured variants). The manager keeps a
// default and a shadow material, counts instances and keeps the map-effect factories by type name.
// Ids are slots of the manager's table: Query turns an id into its material without a search, id 0
// gives the default material and a stale id gives nothing.
//
// Materials live from their first load until the manager goes; a material whose last instance is
// given back waits, still findable by name, and Instanciate revives it.
#pragma once

#include "New3D/DX8Material.h"
#include "New3D/MaterialData.h"
#include "System/Singleton.h"
#include "System/SlotTable.h"
#include "System/TMap.h"
#include "System/TResourceManager.h"
#include "System/TString.h"

namespace New3D
{

class IMapEffect;

class MaterialManager : public System::TResourceManager<DX8Material>,
                        public System::Singleton<MaterialManager>
{
public:
    static constexpr System::EntityId ManagerId = 0xA7D8B6B4;
    // The resource class id of materials, under which the manager registers as their loader.
    static constexpr System::ClassId MaterialClassId = DX8Material::ResourceClassId;

    struct MaterialInfos
    {
        System::EntityId MainTexture = 0; // the first pass's texture instance
    };

    using EffectFactory = IMapEffect* (*)();

    // The manager, made and registered with the managers registry on the first call.
    static MaterialManager* CreateInst() { return &CreateInstance(); }
    // Null before CreateInst and after the registry destroyed the manager.
    static MaterialManager* Inst() { return Instance(); }

    ~MaterialManager() override;
    const char* GetName() const override { return "MaterialManager"; }
    System::EntityId GetId() const override { return ManagerId; }

    // Finds or makes the named material. Without a material, the callback gets the default material
    // and Load returns false. The caller takes instances.
    bool Load(const System::TString& name, LoadCallback callback, System::ClassId classId, void* userData,
              unsigned flags) override;
    System::EntityId Instanciate(System::EntityId resourceId) override;
    // At zero instances the material waits for the next DestroyPendingResources (the frame's clean-up).
    void RemoveInstance(System::EntityId instanceId) override;
    void* Query(System::EntityId instanceId) override { return QueryInlined(instanceId); }
    bool Exists(System::EntityId instanceId) const override;
    System::EntityId GetResource(System::EntityId instanceId) const override { return instanceId; }
    // "mat", then the texture manager's extensions.
    void GetFileExts(System::TVector<System::TString>* extensions) const override;
    bool StripOffExtension() const override { return true; }
    void ReloadAllResources() override {}
    void ReloadResource(System::EntityId) override {}
    void OnResourceDestroyed(System::EntityId id) override;

    // Make the named material the default (what id 0 gives) or the shadow material; the manager
    // keeps one instance of it.
    virtual void LoadDefaultMaterial(const System::TString& name);
    virtual void LoadShadowMaterial(const System::TString& name);

    // The name a material is filed under: lower case, with "|" and the flags when it comes from a
    // texture loaded with flags. fromFile tells whether name + ".mat" exists and will be read.
    System::TString GetMaterialName(const System::TString& name, unsigned flags, bool& fromFile) const;
    // The material of a source record, shared by records of equal name and colour key; the default
    // material when none can be made. No instance is taken.
    System::EntityId CreateMaterial(const MaterialSourceData& source);
    // Adopts the data unless a material of its name exists, whose id is then returned and the data
    // stays the caller's. No instance is taken.
    System::EntityId CreateMaterial(MaterialData* data);
    void GetMaterialInfos(System::EntityId id, MaterialInfos& infos) const;
    // The material of an id (0: the default material), or null.
    DX8Material* QueryInlined(System::EntityId id) const;
    DX8Material* QueryShadow() const { return m_Slots.Get(m_ShadowMaterial); }

    // A type already registered keeps its first factory. Types are compared exactly: register and
    // ask in lower case.
    void RegisterEffectFactory(const System::TString& type, EffectFactory factory);
    void UnregisterEffectFactory(const System::TString& type);
    // A new effect of the type (owned by the caller), or null for an unknown type.
    IMapEffect* CreateEffect(const System::TString& type) const;
    // The same, initialised from the parameter text; null when that fails.
    IMapEffect* CreateEffect(const System::TString& type, const System::TString& parameters) const;

private:
    friend class System::Singleton<MaterialManager>;
    MaterialManager();

    DX8Material* MakeMaterial(const System::TString& givenName, const System::TString& filedName,
                              unsigned flags, bool fromFile, const MaterialSourceData* source) const;
    MaterialData* BuildFromSource(const MaterialSourceData& source, const System::TString& filedName) const;
    System::EntityId RegisterMaterial(DX8Material* material);
    // Files a made material under its own slot id; 0 when the table is full (the material is then
    // deleted).
    System::EntityId AddMaterial(DX8Material* material, const System::TString& filedName);
    System::EntityId LoadKeptMaterial(const System::TString& name);
    void DestroyMaterial(System::EntityId id);

    System::EntityId m_DefaultMaterial = 0;
    System::EntityId m_ShadowMaterial = 0;
    System::TMap<System::TString, EffectFactory> m_EffectFactories;
    System::SlotTable<DX8Material> m_Slots;
};

} // namespace New3D
