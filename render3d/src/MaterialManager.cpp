/*
 * Builds materials on demand and keeps one entry per filed name, so that equal requests share an
 * object. Load and CreateMaterial first derive a filed name and look it up; on a miss MakeMaterial
 * fills the data from a ".mat" file or from a source record, and RegisterMaterial puts the result
 * into the slot table and the resource table under one id. The default material's id stands in
 * when that fails. Instanciate and RemoveInstance count references, and a material whose count
 * falls to zero waits in m_Pending instead of being destroyed at once. A table of named factories
 * creates the map effects.
 */
#include "New3D/MaterialManager.h"

#include "AlphaBlend.h"
#include "Lookups.h"
#include "MaterialFile.h"
#include "Scroll.h"

#include "New3D/IMapEffect.h"
#include "New3D/TextureManager.h"
#include "System/FileAccessor.h"
#include "System/IDDispenser.h"
#include "System/LoadersRepository.h"
#include "System/Log.h"

#include <algorithm>
#include <cmath>

namespace New3D
{

namespace
{

using System::EntityId;
using System::TString;

// The colour key that tells apart recoloured variants of one source name; rimColor takes no part.
std::int32_t SourceKey(const MaterialSourceData& source)
{
    const MaterialShadingData& s = source.shading;
    // Unsigned addition wraps on overflow, which is harmless here because the sum serves as a key
    // and not as a colour.
    const std::uint32_t colours = s.emissionColor + s.ambientColor + s.diffuseColor + s.specularColor;
    // Scaling by 512 keeps part of the fraction through the truncation below: 0.5 becomes 256,
    // while 0.001 gives 0.512 and counts as 0.
    const float scaled = s.specularCoef * 512.0f;
    // Beyond the 64-bit range (and NaN) truncation is undefined: such a coefficient counts as 0.
    const std::uint32_t coef =
        std::fabs(scaled) < 9.2e18f ? static_cast<std::uint32_t>(static_cast<std::int64_t>(scaled)) : 0;
    // The two lowest bits are cleared to make room for the shader number, so two sources that
    // differ only in a shader from 0 to 3 get different keys.
    const std::uint32_t key = ((colours ^ coef ^ source.flags) & ~3u) | static_cast<std::uint32_t>(s.shader);
    return static_cast<std::int32_t>(key);
}

} // namespace

MaterialManager::MaterialManager()
{
    System::LoadersRepository::Inst().RegisterLoader(MaterialClassId, this);
    RegisterEffectFactory("scroll", &Scroll::Create);
    RegisterEffectFactory("alphablend", &AlphaBlend::Create);
}

// Drops the references that LoadKeptMaterial took on the default and shadow materials.
MaterialManager::~MaterialManager()
{
    System::LoadersRepository::Inst().UnregisterLoader(MaterialClassId);
    for (EntityId kept : {m_DefaultMaterial, m_ShadowMaterial})
    {
        const ResourceRecord* record = FindRecord(kept);
        // RemoveReference stands before the flag test so that the reference is given back even for
        // a KeepObject material, which is then not destroyed here.
        if (record && RemoveReference(kept) == 0 && !(record->Flags & KeepObject))
            DestroyMaterial(kept);
    }
    m_EffectFactories.clear();
    // The base destroys the waiting materials (logging that they were left) and the rest.
}

// Gives the name a material is filed under and tells whether a ".mat" file describes it. Without
// such a file "Wall" gives "wall" for flags 0 and "wall|5" for flags 5. With "wall.mat" present
// the result is "wall" whatever the flags, as the file decides the look. NoTexture returns before
// the file test, so such a request does not use a file.
TString MaterialManager::GetMaterialName(const TString& name, unsigned flags, bool& fromFile) const
{
    TString lower = name;
    lower.LowerCase();
    fromFile = false;
    if (flags & MaterialSourceData::NoTexture)
        return lower;
    // Without a file accessor the name is treated as having no ".mat" file.
    const System::FileAccessor* files = System::FileAccessor::Inst();
    if (files && files->Exists(lower + ".mat"))
    {
        fromFile = true;
        return lower;
    }
    return flags == 0 ? lower : lower + "|" + TString::FromInt(static_cast<int>(flags));
}

// Makes one-pass data from a source record. Returns null when a texture is wanted but could not be
// loaded; otherwise the caller receives newly allocated data.
MaterialData* MaterialManager::BuildFromSource(const MaterialSourceData& source,
                                               const TString& filedName) const
{
    auto* data = new MaterialData(System::IDDispenser::Inst().GetDynamicId(0), 1, filedName);
    MaterialPassData& pass = data->passes[0];
    const bool noTexture = (source.flags & MaterialSourceData::NoTexture) != 0;
    if (!noTexture)
    {
        TextureManager* textures = TextureManager::Inst();
        pass.texture = textures ? textures->LoadAndInstanciateBlocking(source.GetName(), source.flags, 0) : 0;
    }
    pass.shading = source.shading;
    // A texture id of 0 is a failure only when a texture was asked for; with NoTexture it is the
    // expected value.
    if (pass.texture == 0 && !noTexture)
    {
        delete data;
        return nullptr;
    }

    const DX8Texture* texture = noTexture ? nullptr : FindTexture(pass.texture);
    // An alpha channel alone is not enough: the texture must also report real alpha, or the pass
    // stays opaque and keeps writing depth.
    if (texture && texture->HasAlphaChannel() && texture->HasRealAlpha())
    {
        pass.sourceOp = RenderStates::Operand::SrcAlpha;
        pass.destOp = RenderStates::Operand::InvSrcAlpha;
        pass.alphaBlendEnable = true;
        // A blended surface that wrote depth would hide whatever is drawn behind it later.
        pass.zWriteDisable = true;
    }
    else
    {
        // One and Zero make the source colour replace what is in the target.
        pass.sourceOp = RenderStates::Operand::One;
        pass.destOp = RenderStates::Operand::Zero;
    }
    pass.noSpecular = pass.shading.specularCoef <= 0.0001f;

    // DoubleSided wins when CullCCW is set as well; with neither flag the pass keeps the cull type
    // it was constructed with.
    if (source.flags & MaterialSourceData::DoubleSided)
        pass.cullType = RenderStates::CullType::None;
    else if (source.flags & MaterialSourceData::CullCCW)
        pass.cullType = RenderStates::CullType::CCW;
    if (source.flags & MaterialSourceData::ZDisabled)
        pass.zDisable = true;
    if (source.flags & MaterialSourceData::ClampU)
        pass.addressU = RenderStates::UVAddress::Clamp;
    if (source.flags & MaterialSourceData::ClampV)
        pass.addressV = RenderStates::UVAddress::Clamp;

    // Judged on the flags the texture was first loaded with.
    const bool pointFilter = texture && (texture->GetFlags() & MaterialSourceData::PointFilter);
    pass.magFilter = pointFilter ? RenderStates::Filter::Point : RenderStates::Filter::Linear;
    // Unlike the point filter, this goes by the flags of the present request. A pass without a
    // texture gets Linear even when NoMipMaps is set.
    pass.mipFilter = texture && (source.flags & MaterialSourceData::NoMipMaps) ? RenderStates::Filter::None
                                                                               : RenderStates::Filter::Linear;
    return data;
}

// Chooses where the data comes from: a file comes first, then the given source, then a source made
// up from the name and flags. When both a file and a source exist, the source contributes just its
// shading, as the initial colours of the passes. Returns null when no data could be made.
DX8Material* MaterialManager::MakeMaterial(const TString& givenName, const TString& filedName, unsigned flags,
                                           bool fromFile, const MaterialSourceData* source) const
{
    MaterialData* data = nullptr;
    if (fromFile)
    {
        // Starts without an id or passes, because ReadMaterialFile stores the id and allocates the
        // passes. On failure the half-filled data is ours to delete.
        data = new MaterialData(0, 0, filedName);
        const EntityId id = System::IDDispenser::Inst().GetDynamicId(0);
        if (!ReadMaterialFile(givenName + ".mat", filedName, id, *data, source ? &source->shading : nullptr))
        {
            delete data;
            data = nullptr;
        }
        Tprintf("LOADING> loading material: %s\n", givenName.c_str());
    }
    else if (source)
    {
        data = BuildFromSource(*source, filedName);
    }
    else
    {
        MaterialSourceData made;
        made.SetName(givenName);
        made.flags = flags;
        data = BuildFromSource(made, filedName);
    }
    return data ? new DX8Material(data) : nullptr;
}

// Takes over the material: it is deleted here when no slot is free, so the caller must not touch
// it after a result of 0.
EntityId MaterialManager::AddMaterial(DX8Material* material, const TString& filedName)
{
    const EntityId id = m_Slots.Add(material);
    if (!id)
    {
        Tprintf("ERROR> No room left for the material '%s'\n", filedName.c_str());
        delete material;
        return 0;
    }
    // The slot id is also the material's own id and the key of its resource record, so
    // QueryInlined and FindRecord accept the same id.
    material->SetId(id);
    AddResource(material, filedName, id, 0);
    return id;
}

// Takes over the material and falls back to the default material's id, both for a null or empty
// material and when the slots are full. That id is 0 as long as no default has been loaded.
EntityId MaterialManager::RegisterMaterial(DX8Material* material)
{
    if (!material || !material->GetData())
    {
        delete material;
        return m_DefaultMaterial;
    }
    // The default material itself is filed already.
    if (m_DefaultMaterial != 0 && material == m_Slots.Get(m_DefaultMaterial))
        return m_DefaultMaterial;
    // The material's own name has to equal the name the caller looked up, or the next equal
    // request would miss it and build a second one. MakeMaterial ensures this by passing filedName
    // into the data.
    const EntityId id = AddMaterial(material, material->GetName());
    return id ? id : m_DefaultMaterial;
}

// Runs the callback, if any, before returning. The callback receives true even when the default
// material stands in; a material that could not be made shows in the return value.
bool MaterialManager::Load(const TString& name, LoadCallback callback, System::ClassId, void* userData,
                           unsigned flags)
{
    bool fromFile = false;
    const TString filedName = GetMaterialName(name, flags, fromFile);
    if (const EntityId known = GetResourceIdFromName(filedName))
    {
        if (callback)
            callback(this, known, name, userData, true);
        return true;
    }
    DX8Material* material = MakeMaterial(name, filedName, flags, fromFile, nullptr);
    if (!material)
    {
        // The default material stands in for what could not be made.
        if (callback)
            callback(this, m_DefaultMaterial, filedName, userData, true);
        return false;
    }
    const EntityId id = RegisterMaterial(material);
    if (callback)
        callback(this, id, filedName, userData, true);
    return true;
}

// Files variants of one source name separately by adding the SourceKey, so "wall" with key 256
// becomes "wall|256". The name from GetMaterialName is dropped, since the call is needed just for
// fromFile.
EntityId MaterialManager::CreateMaterial(const MaterialSourceData& source)
{
    const TString sourceName = source.GetName();
    bool fromFile = false;
    GetMaterialName(sourceName, source.flags, fromFile);
    const TString filedName = sourceName + "|" + TString::FromInt(SourceKey(source));
    if (const EntityId known = GetResourceIdFromName(filedName))
        return known;
    return RegisterMaterial(MakeMaterial(sourceName, filedName, source.flags, fromFile, &source));
}

// The data must not be null, because its name is read before anything else.
EntityId MaterialManager::CreateMaterial(MaterialData* data)
{
    if (const EntityId known = GetResourceIdFromName(data->name))
        return known;
    return RegisterMaterial(new DX8Material(data));
}

// An instance has no object of its own: its id is the resource id, and the call merely adds a
// reference. Each successful call needs a matching RemoveInstance. An unknown id gives 0.
EntityId MaterialManager::Instanciate(EntityId resourceId)
{
    if (!FindRecord(resourceId))
        return 0;
    AddReference(resourceId);
    return resourceId;
}

void MaterialManager::RemoveInstance(EntityId instanceId)
{
    const ResourceRecord* record = FindRecord(instanceId);
    if (!record)
        return;
    // A material already waiting can be instanciated again and released again, so its count may
    // reach zero twice; the search keeps it from being queued twice.
    if (RemoveReference(instanceId) == 0 && !(record->Flags & KeepObject) &&
        std::find(m_Pending.begin(), m_Pending.end(), instanceId) == m_Pending.end())
        m_Pending.push_back(instanceId);
}

bool MaterialManager::Exists(EntityId instanceId) const
{
    return m_Resources.count(instanceId) != 0;
}

// Id 0 means the default material here, whereas Exists and GetMaterialInfos look the id up as it
// stands.
DX8Material* MaterialManager::QueryInlined(EntityId id) const
{
    return m_Slots.Get(id == 0 ? m_DefaultMaterial : id);
}

void MaterialManager::GetFileExts(System::TVector<TString>* extensions) const
{
    extensions->push_back("mat");
    if (const TextureManager* textures = TextureManager::Inst())
        textures->GetFileExts(extensions);
}

// Uses AddMaterial rather than RegisterMaterial because a failure must show as 0 and not as the
// default material's id.
EntityId MaterialManager::LoadKeptMaterial(const TString& name)
{
    bool fromFile = false;
    const TString filedName = GetMaterialName(name, 0, fromFile);
    DX8Material* material = MakeMaterial(name, filedName, 0, fromFile, nullptr);
    const EntityId id = material ? AddMaterial(material, filedName) : 0;
    if (!id)
    {
        Tprintf("ERROR> Couldn't make the material '%s'\n", name.c_str());
        return 0;
    }
    // This reference keeps the count above zero until the destructor gives it back.
    AddReference(id);
    return id;
}

// When loading fails, the previous default stays in place.
void MaterialManager::LoadDefaultMaterial(const TString& name)
{
    if (const EntityId id = LoadKeptMaterial(name))
        m_DefaultMaterial = id;
}

void MaterialManager::LoadShadowMaterial(const TString& name)
{
    if (const EntityId id = LoadKeptMaterial(name))
        m_ShadowMaterial = id;
}

// Reports texture 0 for an unknown id or a material without data.
void MaterialManager::GetMaterialInfos(EntityId id, MaterialInfos& infos) const
{
    auto found = m_Resources.find(id);
    const DX8Material* material = found != m_Resources.end() ? found->second.Object : nullptr;
    infos.MainTexture = material && material->GetData() ? material->GetMainTextureInstanceId() : 0;
}

// The first factory of a type stays: emplace ignores a second one, so replacing "scroll" requires
// UnregisterEffectFactory first.
void MaterialManager::RegisterEffectFactory(const TString& type, EffectFactory factory)
{
    m_EffectFactories.emplace(type, factory);
}

void MaterialManager::UnregisterEffectFactory(const TString& type)
{
    m_EffectFactories.erase(type);
}

// Returns null for an unknown type; otherwise the new effect belongs to the caller.
IMapEffect* MaterialManager::CreateEffect(const TString& type) const
{
    auto found = m_EffectFactories.find(type);
    return found != m_EffectFactories.end() ? found->second() : nullptr;
}

// An effect that rejects its parameters is deleted, so the caller gets either an initialised
// effect or null.
IMapEffect* MaterialManager::CreateEffect(const TString& type, const TString& parameters) const
{
    IMapEffect* effect = CreateEffect(type);
    if (effect && !effect->InitFrom(parameters))
    {
        delete effect;
        return nullptr;
    }
    return effect;
}

void MaterialManager::DestroyMaterial(EntityId id)
{
    DestroyResource(id);
}

void MaterialManager::OnResourceDestroyed(EntityId id)
{
    // Every way a material goes (DestroyPendingResources included) frees its slot, so its id goes stale.
    m_Slots.Remove(id);
}

} // namespace New3D
