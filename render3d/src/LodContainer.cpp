/*
 * Holds the detail levels of a mesh, its named tags and the counted use of its material skins. The
 * container owns its meshes and deletes them when they are replaced, cut off or left at its
 * destruction. A skin's replacement materials are instantiated at the first Acquire and given back
 * at the last Release, so the two must be paired.
 */
#include "New3D/LodContainer.h"

#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshManager.h"
#include "System/Failure.h"
#include "System/Log.h"

namespace New3D
{

// Lowest byte first: 0x44414548 gives 'H', 'E', 'A', 'D'.
System::TString FourCCText(System::FourCC fourCC)
{
    System::TString text;
    for (int i = 0; i < 4; ++i)
        text += static_cast<char>((fourCC.GetValue() >> (8 * i)) & 0xFF);
    return text;
}

void LodContainer::MaterialSkin::Acquire()
{
    // Only the step from 0 to 1 makes instances; further users share them.
    if (++m_UseCount != 1)
        return;
    MaterialManager* materials = MaterialManager::Inst();
    if (!materials)
        return;
    for (auto& entry : m_Replacements)
        entry.second.Instance = materials->Instanciate(materials->CreateMaterial(entry.second.Record));
}

void LodContainer::MaterialSkin::Release()
{
    VORN_ASSERT(m_UseCount > 0 && "every Release follows an Acquire");
    // Tests for 0 first, so a stray Release in a build without asserts cannot take the count below
    // it.
    if (m_UseCount == 0 || --m_UseCount != 0)
        return;
    MaterialManager* materials = MaterialManager::Inst();
    for (auto& entry : m_Replacements)
    {
        if (materials && entry.second.Instance != 0)
            materials->RemoveInstance(entry.second.Instance);
        // GetReplacement then answers 0 again until the next Acquire makes a new instance.
        entry.second.Instance = 0;
    }
}

// Gives 0 both for a material without a replacement and while the skin is not acquired.
System::EntityId LodContainer::MaterialSkin::GetReplacement(System::EntityId defaultMaterial) const
{
    auto found = m_Replacements.find(defaultMaterial);
    return found == m_Replacements.end() ? 0 : found->second.Instance;
}

void LodContainer::MaterialSkin::AddReplacement(System::EntityId defaultMaterial,
                                                const MaterialSourceData& record)
{
    m_Replacements[defaultMaterial] = Replacement{record, 0};
}

LodContainer::~LodContainer()
{
    for (Mesh* mesh : m_Lods)
        delete mesh;
}

void LodContainer::SetNumLods(unsigned count)
{
    // The resize below would only drop the pointers, so the meshes past the new count are deleted
    // first.
    for (unsigned i = count; i < m_Lods.size(); ++i)
        delete m_Lods[i];
    m_Lods.resize(count, nullptr);
}

Mesh* LodContainer::GetLod(unsigned index)
{
    VORN_ASSERT(index < m_Lods.size());
    return m_Lods[index];
}

const Mesh* LodContainer::GetLod(unsigned index) const
{
    VORN_ASSERT(index < m_Lods.size());
    return m_Lods[index];
}

void LodContainer::SetLod(unsigned index, Mesh* mesh)
{
    VORN_ASSERT(index < m_Lods.size());
    // Setting the same mesh again must not delete it.
    if (m_Lods[index] != mesh)
        delete m_Lods[index];
    m_Lods[index] = mesh;
}

void LodContainer::AddTag(System::FourCC name, const Tag& tag)
{
    // emplace keeps the tag already there when a name comes twice.
    m_Tags.emplace(name, tag);
}

bool LodContainer::TagExists(System::FourCC name) const
{
    return m_Tags.count(name) != 0;
}

const LodContainer::Tag& LodContainer::GetTag(System::FourCC name) const
{
    // Joint -1 lies outside every joint table: the root.
    static const Tag s_Missing{Math::Mat4::Identity, -1};
    auto found = m_Tags.find(name);
    if (found != m_Tags.end())
        return found->second;
    Tprintf("Tag \"%s\" does not exist, avaiable : \n", FourCCText(name).c_str());
    LogTags();
    return s_Missing;
}

void LodContainer::DumpTag() const
{
    Tprintf("Tag avaiable : \n");
    LogTags();
}

void LodContainer::LogTags() const
{
    for (const auto& entry : m_Tags)
        Tprintf(" - %s\n", FourCCText(entry.first).c_str());
}

System::TString LodContainer::GetResourceName() const
{
    System::ResourceInfos infos;
    MeshManager* meshes = MeshManager::Inst();
    if (meshes && meshes->GetResourceInfos(m_ResourceId, &infos))
        return infos.Name;
    return "Unknown resource name";
}

} // namespace New3D
