/*
 * Builds test models by copying the first sub-mesh and material of a ready rigid level once for
 * each tag, then writes the level as a set. The material's source and its texture get their name
 * from the same helper, which ties the two together.
 */
#include "support/HazardModels.h"

#include "support/ActorRig.h"
#include "support/MeshRig.h"

namespace HazardTest
{

namespace
{

// Reads the tag from its lowest byte up and drops zero bytes. Setting bit 0x20 makes capitals
// small: L, 0x4C, becomes l, 0x6C.
std::string MaterialName(System::FourCC tag)
{
    std::string name;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const char c = static_cast<char>((tag.GetValue() >> shift) & 0xFF);
        if (c != 0)
            name += static_cast<char>(c | 0x20);
    }
    return "tag_" + name;
}

} // namespace

MeshWriter::LevelDesc TaggedLevel(const std::vector<System::FourCC>& materialTags,
                                  const std::vector<ModelTag>& tags)
{
    MeshWriter::LevelDesc level = EntityTest::RigidLevel(0.0f);
    // The patterns are copied out before the lists are cleared, which would destroy them.
    const MeshWriter::SubMeshDesc subMesh = level.subMeshes[0];
    const New3D::MeshMaterialRecord record = level.materials[0];
    level.materials.clear();
    level.subMeshes.clear();
    level.tags.clear();
    for (System::FourCC tag : materialTags)
    {
        level.materials.push_back(record);
        level.materials.back().Source.SetName(MaterialName(tag).c_str());
        level.materials.back().LocalName = tag;
        level.subMeshes.push_back(subMesh);
        // The sub-mesh is already in the list, so size - 1 is its own index and that of its
        // material.
        level.subMeshes.back().materialNumber = static_cast<std::uint32_t>(level.subMeshes.size() - 1);
    }
    for (const ModelTag& tag : tags)
        level.tags.push_back(New3D::MeshTagRecord{tag.Matrix, tag.Name, 0});
    return level;
}

void WriteTaggedModel(const RenderTest::MeshRig& rig, const std::string& name,
                      const std::vector<System::FourCC>& materialTags, const std::vector<ModelTag>& tags)
{
    for (System::FourCC tag : materialTags)
        rig.WriteTexture(MaterialName(tag));
    rig.WriteLodSet(name, {TaggedLevel(materialTags, tags)});
}

} // namespace HazardTest
