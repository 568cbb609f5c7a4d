/*
 * Loads textures from files or raw pixels and keeps them under lower-case names. A texture's slot
 * id is also its resource id, and an instance is just another reference to that id, so Instanciate
 * and RemoveInstance only move the count until it reaches zero. Load first looks for a known name,
 * then reads the file, takes a slot and adds the record. Slots and records must be added and
 * removed together.
 */
#include "New3D/TextureManager.h"

#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "System/Memory.h"
#include "System/RefCountedMemoryStream.h"

#include <memory>

namespace New3D
{

// The order is the search order: with both a tga and a png present, the tga is loaded.
TextureManager::TextureManager() : m_Extensions{"tga", "jpg", "png"} {}

TextureManager::~TextureManager()
{
    // The slots go with this object, before the base tears its records down.
    while (!m_Resources.empty())
        DestroyTexture(m_Resources.begin()->first);
}

// Unlike CreateTexture, this adds no reference itself; Instanciate does. The callback, if given,
// runs before the return, on failure with id 0 and false.
bool TextureManager::Load(const System::TString& requested, LoadCallback callback, System::ClassId,
                          void* userData, unsigned flags)
{
    System::TString name = requested;
    name.LowerCase();
    System::TString loadName = name;
    if (m_NameCallBack)
    {
        // The replacement name is used as returned and is not put in lower case again.
        loadName = m_NameCallBack(name);
        if (loadName != name)
            Tprintf("Loading texture %s instead of %s\n", loadName.c_str(), name.c_str());
    }

    // A known texture is returned as it is, so the flags of this call have no effect on it.
    if (const System::EntityId known = GetResourceIdFromName(loadName))
    {
        if (callback)
            callback(this, known, loadName, userData, true);
        return true;
    }

    DX8Texture* texture = LoadTextureFile(loadName, flags);
    const System::EntityId id = texture ? m_Slots.Add(texture) : 0;
    if (!id)
    {
        // Covers both failures: the pointer is null if the file did not load, and owned here if no
        // slot was free.
        delete texture;
        if (callback)
            callback(this, 0, loadName, userData, false);
        return false;
    }
    AddResource(texture, loadName, id, 0);
    if (callback)
        callback(this, id, loadName, userData, true);
    return true;
}

// The caller owns the returned texture; null means failure, already logged.
DX8Texture* TextureManager::LoadTextureFile(const System::TString& name, unsigned flags) const
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> file;
    System::TString path;
    for (const System::TString& extension : m_Extensions)
    {
        path = System::TString::Format("%s.%s", name.c_str(), extension.c_str());
        // Opening doubles as the existence test, so the loop stops at the first extension that
        // opens.
        file.reset(files ? files->Open(path, System::FileAccessor::Read) : nullptr);
        if (file)
            break;
    }
    if (!file)
    {
        Tprintf("ERROR> Failed loading texture '%s', file not found...\n", name.c_str());
        return nullptr;
    }
    Tprintf("LOADING> Loading texture '%s'...\n", path.c_str());

    const std::uint64_t size = file->GetSize();
    void* block = size > 0 ? Thenew(static_cast<std::size_t>(size), "texture file", __LINE__, 0, 0) : nullptr;
    if (!block)
    {
        if (size == 0)
            Tprintf("ERROR> Failed loading texture '%s', empty file...\n", path.c_str());
        else
            Tprintf("ERROR> Failed loading texture '%s', out of memory...\n", path.c_str());
        file->Close();
        return nullptr;
    }
    const std::uint64_t read = file->Read(block, size);
    // The stream covers the bytes actually read, so a short read does not expose the unfilled end
    // of the block.
    auto* stream = new System::RefCountedMemoryStream(block, read, true, false);
    auto* texture = new DX8Texture;
    const bool loaded = texture->Load(*stream, flags);
    file->Close();
    if (!loaded)
    {
        Tprintf("ERROR> Failed loading texture '%s', API load failed...\n", path.c_str());
        delete texture;
        return nullptr;
    }
    return texture;
}

// Takes the name without the name callback and refuses one already in use, returning 0. On success
// the caller holds one reference, which RemoveInstance gives back.
System::EntityId TextureManager::CreateTexture(const System::TString& requested, unsigned width,
                                               unsigned height, const std::uint32_t* argb)
{
    System::TString name = requested;
    name.LowerCase();
    if (GetResourceIdFromName(name))
    {
        Tprintf("ERROR> A texture named '%s' exists already\n", name.c_str());
        return 0;
    }
    // Ownership stays with the unique_ptr until the record takes over, so a failed creation or a
    // full slot table frees the texture.
    auto texture = std::make_unique<DX8Texture>();
    const System::EntityId id =
        texture->CreateFromPixels(width, height, argb) ? m_Slots.Add(texture.get()) : 0;
    if (!id)
    {
        Tprintf("ERROR> Couldn't make the %u x %u texture '%s'\n", width, height, name.c_str());
        return 0;
    }
    AddResource(texture.release(), name, id, 0);
    AddReference(id);
    return id;
}

// No new object is made: the returned id equals the resource id, and each successful call needs
// its own RemoveInstance.
System::EntityId TextureManager::Instanciate(System::EntityId resourceId)
{
    if (!FindRecord(resourceId))
        return 0;
    AddReference(resourceId);
    return resourceId;
}

void TextureManager::RemoveInstance(System::EntityId instanceId)
{
    const ResourceRecord* record = FindRecord(instanceId);
    if (!record)
        return;
    // The record is read after the count drops, so RemoveReference must leave it in place even at
    // zero.
    if (RemoveReference(instanceId) == 0 && !(record->Flags & KeepObject))
        DestroyTexture(instanceId);
}

bool TextureManager::Exists(System::EntityId instanceId) const
{
    return m_Resources.count(instanceId) != 0;
}

void TextureManager::GetFileExts(System::TVector<System::TString>* extensions) const
{
    extensions->insert(extensions->end(), m_Extensions.begin(), m_Extensions.end());
}

// Swaps new contents into the existing object, so pointers to it stay valid. If loading fails, the
// old image remains, although the reload count has already risen.
void TextureManager::ReloadResource(System::EntityId resourceId)
{
    ResourceRecord* record = FindRecord(resourceId);
    if (!record || !record->Object)
        return;
    ++record->ReloadCount;
    // The stored name is the one after mapping, so the name callback is not asked again.
    std::unique_ptr<DX8Texture> reloaded(LoadTextureFile(record->Name, record->Object->GetFlags()));
    if (reloaded)
        record->Object->TakeFrom(*reloaded);
}

void TextureManager::GetTextureInfos(System::EntityId resourceId, TextureInfos* infos) const
{
    // An unknown id gives 0 x 0.
    infos->Width = infos->Height = 0;
    if (const DX8Texture* texture = QueryInlined(resourceId))
        texture->GetDimensions(&infos->Width, &infos->Height);
}

// Both tables use the same id; leaving the slot behind would let it point at a destroyed texture.
void TextureManager::DestroyTexture(System::EntityId resourceId)
{
    m_Slots.Remove(resourceId);
    DestroyResource(resourceId);
}

} // namespace New3D
