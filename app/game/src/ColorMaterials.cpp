/*
 * Makes tinted copies of a mesh's material, one for each colour of a table, and switches a mesh
 * instance between them by colour index. CreateColorMaterials finds the source material by tag and
 * fills a list with material instance ids, ApplyColorMaterials sets entries of such lists as
 * overrides, and ReleaseColorMaterials gives the instances back. The list owns its ids, so it must
 * be released before it is dropped or filled again. The colour tables and their enum names are
 * parallel arrays that share one index.
 */
#include "Vorn/ColorMaterials.h"

#include "Math/Color.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "New3D/TextureManager.h"
#include "System/EnumsManager.h"
#include "System/IResourceManager.h"
#include "System/StringUtils.h"

namespace Vorn
{

// Entry order must match GameColorNames, since a name's index picks the colour here.
const Math::Vec4 GameColorTable[GameColorCount] = {
    {0.0f, 0.0f, 0.0f, 1.0f},
    {1.0f, 27.0f / 255.0f, 44.0f / 255.0f, 1.0f},
    {85.0f / 255.0f, 1.0f, 0.0f, 1.0f},
    {0.0f, 60.0f / 255.0f, 1.0f, 1.0f},
    {1.0f, 210.0f / 255.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 1.0f, 1.0f},
};

// Has no entry for "No color", so indices are one lower than in GameColorTable: Blue is 2 here and
// 3 there. It must stay below that table, from which it is initialized.
const Math::Vec4 TeleportColorTable[TeleportColorCount] = {
    GameColorTable[1],
    GameColorTable[2],
    GameColorTable[3],
    GameColorTable[4],
};

namespace
{

const char* const GameColorNames[GameColorCount] = {"No color", "Red", "Green", "Blue", "Yellow", "Wind"};
const int GameColorValues[GameColorCount] = {0, 1, 2, 3, 4, 5};
const char* const TeleportColorNames[TeleportColorCount] = {"Red", "Green", "Blue", "Yellow"};
const int TeleportColorValues[TeleportColorCount] = {0, 1, 2, 3};

// The flags of a tinted copy's source record: a blended source stays blended, a double-sided one stays so.
constexpr std::uint32_t BlendedFlag = 0x002;
constexpr std::uint32_t OpaqueBlack = 0xFF000000u;
// The main texture's name fits the record's 128 bytes with its terminating zero.
constexpr size_t MaxTextureName = 127;

std::uint32_t Pack(const Math::Vec4& color)
{
    return Math::Color(color.x, color.y, color.z, color.w).ToARGB();
}

// Gives an empty name when there is no texture manager, no texture or no information on it;
// CreateTintedMaterials then marks the copy as untextured.
System::TString MainTextureName(const New3D::DX8Material& material)
{
    New3D::TextureManager* textures = New3D::TextureManager::Inst();
    const System::EntityId instance = material.GetMainTextureInstanceId();
    System::ResourceInfos infos;
    if (!textures || instance == 0 || !textures->GetResourceInfos(textures->GetResource(instance), &infos))
        return System::TString();
    return infos.Name.substr(0, MaxTextureName);
}

// Overrides the tag with the list's entry, when the list has one there.
void OverrideFromList(New3D::MeshInstance& instance, System::FourCC tag, const ColorMaterialList* list,
                      int index)
{
    // A missing list or an index outside it leaves the instance's present override alone. The sign
    // is checked before the cast, which would turn -1 into a huge index.
    if (!list || list->empty() || index < 0 || static_cast<size_t>(index) >= list->size())
        return;
    instance.SetMaterialOverride(tag, (*list)[static_cast<size_t>(index)]);
}

} // namespace

void RegisterColorEnums()
{
    System::EnumsManager& enums = System::EnumsManager::Inst();
    enums.RegisterEnumArrays("GameColors", GameColorsEnumId, GameColorCount, GameColorNames, GameColorValues);
    enums.RegisterEnumArrays("TeleportColors", TeleportColorsEnumId, TeleportColorCount, TeleportColorNames,
                             TeleportColorValues);
}

int GetGameColorIndex(const System::TString& name)
{
    return GetStringIndex(GameColorNames, GameColorCount, name.c_str(), false);
}

int GetTeleportColorIndex(const System::TString& name)
{
    return GetStringIndex(TeleportColorNames, TeleportColorCount, name.c_str(), false);
}

// Stands for "no tag": ApplyColorMaterials skips its third or fourth tag when it equals this.
const System::FourCC& GetNullTag()
{
    static const System::FourCC nullTag("NULL");
    return nullTag;
}

// Looks only in the first LOD and uses the first submesh whose local material name is the tag.
// Without an instance, a mesh or a match the list is left as it was.
void CreateColorMaterials(const Math::Vec4* table, unsigned count, New3D::MeshInstance* instance,
                          System::FourCC tag, ColorMaterialList& list, const Math::Vec4& ownColor)
{
    const New3D::LodContainer* lods = instance ? instance->GetLodContainer() : nullptr;
    const New3D::Mesh* mesh = lods ? lods->GetLod(0) : nullptr;
    if (!mesh)
        return;
    for (unsigned i = 0; i < mesh->GetSubMeshCount(); ++i)
    {
        const New3D::DX8SubMesh* subMesh = mesh->GetSubMesh(i);
        if (subMesh->GetMaterialLocalName() != tag)
            continue;
        // Starting from zeros tells CreateTintedMaterials that there are no earlier instances to
        // remove. Ids still in the list are overwritten here, not released.
        list.assign(count, 0);
        CreateTintedMaterials(subMesh->GetMaterial(), table, count, list.data(), ownColor);
        return;
    }
}

// Fills ids with one tinted instance per colour; ids must have room for count entries, each 0 or
// an instance that may be removed. On false nothing was written. Entry 0 takes ownColor instead of
// table[0], so index 0 can show the object's own colour.
bool CreateTintedMaterials(System::EntityId source, const Math::Vec4* table, unsigned count,
                           System::EntityId* ids, const Math::Vec4& ownColor)
{
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    const New3D::DX8Material* material = materials ? materials->QueryInlined(source) : nullptr;
    if (!material || !material->GetData() || material->GetData()->numPasses < 1)
        return false;
    const New3D::MaterialPassData& pass = material->GetData()->passes[0];
    std::uint32_t flags = BlendedFlag;
    // Blending off with One and Zero operands is the plain opaque case; any other combination
    // keeps the blended flag.
    if (!pass.alphaBlendEnable && pass.sourceOp == New3D::RenderStates::Operand::One &&
        pass.destOp == New3D::RenderStates::Operand::Zero)
        flags = 0;
    if (pass.cullType == New3D::RenderStates::CullType::None)
        flags |= New3D::MaterialSourceData::DoubleSided;
    const System::TString texture = MainTextureName(*material);

    for (unsigned i = 0; i < count; ++i)
    {
        New3D::MaterialSourceData record;
        record.SetName(texture);
        record.shading = pass.shading;
        record.shading.emissionColor = Pack(i == 0 ? ownColor : table[i]);
        // With the other three colours black, the tint comes from the emission colour alone,
        // whatever the lights do.
        record.shading.ambientColor = OpaqueBlack;
        record.shading.diffuseColor = OpaqueBlack;
        record.shading.specularColor = OpaqueBlack;
        record.flags = texture.empty() ? flags | New3D::MaterialSourceData::NoTexture : flags;
        // Lets a caller refill the same array: the previous instance goes before its id is
        // replaced.
        if (ids[i] != 0)
            materials->RemoveInstance(ids[i]);
        const System::EntityId tinted = materials->Instanciate(materials->CreateMaterial(record));
        if (New3D::DX8Material* copy = materials->QueryInlined(tinted); copy && copy->GetData())
        {
            New3D::MaterialData& data = *copy->GetData();
            // Writes the tinted shading into every pass, so a copy with several passes is tinted
            // in all of them.
            for (std::int32_t p = 0; p < data.numPasses; ++p)
                data.passes[p].shading = record.shading;
        }
        ids[i] = tinted;
    }
    return true;
}

// Index 0 is the special case. For index 2, tag1, tag2 and tag3 get entry 2 of their lists and any
// override on tag4 is removed. For index 0, tag1 and tag2 get entry 0, while tag3 and tag4 are
// overridden with material id 0. A negative index sets nothing but still removes the override on
// tag4.
void ApplyColorMaterials(int index, const ColorMaterialList* list1, const ColorMaterialList* list2,
                         const ColorMaterialList* list3, System::FourCC tag1, System::FourCC tag2,
                         System::FourCC tag3, System::FourCC tag4, New3D::MeshInstance* instance)
{
    if (!instance)
        return;
    OverrideFromList(*instance, tag1, list1, index);
    OverrideFromList(*instance, tag2, list2, index);
    const System::FourCC& none = GetNullTag();
    if (index != 0)
    {
        if (tag3 != none)
            OverrideFromList(*instance, tag3, list3, index);
        if (tag4 != none && instance->HasMaterialOverride(tag4))
            instance->RemoveMaterialOverride(tag4);
        return;
    }
    if (tag3 != none)
        instance->SetMaterialOverride(tag3, 0);
    if (tag4 != none)
        instance->SetMaterialOverride(tag4, 0);
}

// Safe to call twice, as the list ends up empty. Without a material manager the ids are simply
// forgotten.
void ReleaseColorMaterials(ColorMaterialList& list)
{
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    for (System::EntityId& id : list)
    {
        if (materials && id != 0)
            materials->RemoveInstance(id);
        id = 0;
    }
    list.clear();
}

} // namespace Vorn
