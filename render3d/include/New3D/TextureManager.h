// Loads textures by name from the game's files (trying "tga", "jpg" and "png" in that order),
// keeps one device texture per distinct lower-case name and hands out instances of it; a texture
// goes when its last instance is given back. Ids are slots of the manager's table: an id resolves
// to its texture without a search, and a stale id resolves to nothing. The game may rewrite
// requested names through a callback before a file is looked for.
#pragma once

#include "New3D/DX8Texture.h"
#include "System/Singleton.h"
#include "System/SlotTable.h"
#include "System/TResourceManager.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>

namespace New3D
{

class TextureManager : public System::TResourceManager<DX8Texture>, public System::Singleton<TextureManager>
{
public:
    static constexpr System::EntityId ManagerId = 0xA7C8B6B4;

    struct TextureInfos
    {
        unsigned Width = 0;
        unsigned Height = 0;
    };

    using UpdateTextureNameCallBack = System::TString (*)(const System::TString& name);

    // The manager, made and registered with the managers registry on the first call.
    static TextureManager* CreateInst() { return &CreateInstance(); }
    // Null before CreateInst and after the registry destroyed the manager.
    static TextureManager* Inst() { return Instance(); }

    ~TextureManager() override;
    const char* GetName() const override { return "TextureManager"; }
    System::EntityId GetId() const override { return ManagerId; }

    // Finds the texture of the name or loads it; the callback gets its id, or 0 and false.
    bool Load(const System::TString& name, LoadCallback callback, System::ClassId classId, void* userData,
              unsigned flags) override;
    System::EntityId Instanciate(System::EntityId resourceId) override;
    // Destroys the texture when its last instance goes.
    void RemoveInstance(System::EntityId instanceId) override;
    void* Query(System::EntityId instanceId) override { return QueryInlined(instanceId); }
    bool Exists(System::EntityId instanceId) const override;
    System::EntityId GetResource(System::EntityId instanceId) const override { return instanceId; }
    void GetFileExts(System::TVector<System::TString>* extensions) const override;
    bool StripOffExtension() const override { return false; }
    void ReloadAllResources() override {}
    // Reads the texture's file again into the same texture object, so its ids stay valid; a failed
    // reload keeps the old image.
    void ReloadResource(System::EntityId resourceId) override;

    // Files a new texture made from width x height A8R8G8B8 texels (rows top first) under the
    // lower-cased name and returns one instance of it for the caller to give back. 0, with an ERROR
    // line, when the name is taken or the device cannot make the texture.
    System::EntityId CreateTexture(const System::TString& name, unsigned width, unsigned height,
                                   const std::uint32_t* argb);
    // The texture of an id, or null.
    DX8Texture* QueryInlined(System::EntityId instanceId) const { return m_Slots.Get(instanceId); }
    void RegisterUpdateTextureNameCallBack(UpdateTextureNameCallBack callBack) { m_NameCallBack = callBack; }
    // Fills the top level's size; 0 x 0 for an unknown id.
    void GetTextureInfos(System::EntityId resourceId, TextureInfos* infos) const;

private:
    friend class System::Singleton<TextureManager>;
    TextureManager();

    DX8Texture* LoadTextureFile(const System::TString& name, unsigned flags) const;
    void DestroyTexture(System::EntityId resourceId);

    System::TVector<System::TString> m_Extensions;
    UpdateTextureNameCallBack m_NameCallBack = nullptr;
    System::SlotTable<DX8Texture> m_Slots;
};

} // namespace New3D
