/*
 * Finds alternative looks for the materials of a mesh by their file names and stores them in the
 * LOD container as skins. For each distinct material in the submeshes of all levels, the folder of
 * its source is listed and files named after the material plus "#" and a skin name are collected.
 * The results gather in maps first, because the number of skins is known only after the last
 * material; then the container's skin array is sized and filled.
 */
#include "New3D/DX8Material.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/Loading.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialData.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "System/FileAccessor.h"
#include "System/Log.h"
#include "System/TMap.h"

namespace New3D
{

namespace
{

// What a record's name field holds besides its NUL.
constexpr std::size_t MaxRecordName = sizeof(MaterialSourceData::name) - 1;

// The folder part of a path, without its last separator; empty for a bare name.
System::TString DirectoryOf(const System::TString& path)
{
    // Either slash may separate folders: "a/b/wall" gives "a/b".
    const std::size_t separator = path.find_last_of("/\\");
    return separator == System::TString::npos ? System::TString()
                                              : System::TString(path.substr(0, separator));
}

// The skin name of a listed file beside the material base `base`: `entry` is base + "#" + skin +
// ".png", ".jp2" or ".mat". False for any other file.
bool SkinOf(const System::TString& entry, const System::TString& base, System::TString& skin)
{
    // The entry has to carry the same folder prefix and letter case as the base to match.
    if (entry.size() <= base.size() || entry.compare(0, base.size(), base) != 0)
        return false;
    const std::size_t rest = entry.size() - base.size();
    // Five characters are the least that can follow the base: "#", the dot and a three-letter
    // extension.
    if (rest < 5 || entry[base.size()] != '#' || entry[entry.size() - 4] != '.')
        return false;
    const System::TString extension = entry.substr(entry.size() - 3);
    if (extension != "png" && extension != "jp2" && extension != "mat")
        return false;
    // For base "wall" and entry "wall#red.png" the rest is 8 long, so the 3 characters from
    // position 5 are taken: "red".
    skin = entry.substr(base.size() + 1, rest - 5);
    return true;
}

} // namespace

void Loading::FindMaterialSkins(LodContainer* container)
{
    const MaterialManager* materials = MaterialManager::Inst();
    const System::FileAccessor* files = System::FileAccessor::Inst();
    if (!container || !materials || !files)
        return;

    // Index 0 is reserved for "default", so the first other skin found gets index 1.
    System::TMap<System::TString, unsigned> skins{{"default", 0}};
    System::TMap<System::EntityId, System::TMap<unsigned, MaterialSourceData>> replacements;
    System::TString listedFolder;
    System::TVector<System::TString> listing;
    bool listed = false;
    for (unsigned level = 0; level < container->GetLodCount(); ++level)
    {
        const Mesh* mesh = container->GetLod(level);
        for (unsigned s = 0; mesh && s < mesh->GetSubMeshCount(); ++s)
        {
            const System::EntityId id = mesh->GetSubMesh(s)->GetMaterial();
            const DX8Material* material = id != 0 ? materials->QueryInlined(id) : nullptr;
            // Several submeshes or levels may share a material; once it has replacements it is not
            // searched again.
            if (!material || replacements.count(id))
                continue;
            const System::TString& name = material->GetName();
            // Filed names may end in "|" and a number, which file names lack: "wall|5" is cut to
            // "wall". Without a "|" the whole name is kept.
            const System::TString base = name.substr(0, name.find('|'));
            const System::TString folder = DirectoryOf(base);
            // Consecutive materials of one folder share its listing.
            if (!listed || folder != listedFolder)
            {
                listing.clear();
                files->List(folder, false, listing);
                listedFolder = folder;
                listed = true;
            }
            for (const System::TString& entry : listing)
            {
                System::TString skin;
                if (!SkinOf(entry, base, skin))
                    continue;
                // Dropping the extension gives "wall#red", a name that MaterialManager can resolve
                // to a ".mat" file or a texture.
                const System::TString recordName = entry.substr(0, entry.size() - 4);
                if (recordName.size() > MaxRecordName)
                {
                    Tprintf("WARNING> Skin file '%s' has a name too long for a material, skipped\n",
                            entry.c_str());
                    continue;
                }
                // The size is read before the insertion, so a new skin gets the next free index,
                // while a known one keeps its index across materials.
                const unsigned index = skins.emplace(skin, static_cast<unsigned>(skins.size())).first->second;
                MaterialSourceData record;
                record.SetName(recordName);
                replacements[id][index] = record;
            }
        }
    }
    // Without any replacement the container's skins stay as they were, and not even "default" is
    // added.
    if (replacements.empty())
        return;

    auto& array = container->GetMaterialSkins();
    array.resize(skins.size());
    // The map runs in name order, but the stored index decides the place in the array.
    for (const auto& skin : skins)
        array[skin.second].SetName(skin.first);
    for (const auto& material : replacements)
    {
        for (const auto& record : material.second)
            array[record.first].AddReplacement(material.first, record.second);
    }
}

} // namespace New3D
