/*
 * Checks which files beside a model's materials become its skins, and which material a skin then
 * puts in place of the original. A test writes the candidate files first, then calls Load, which
 * writes a one-level model with its plain textures and loads it. The resulting skin list is
 * compared by size, name and replacement count. Only the first test goes further and acquires a
 * skin to see the material it made.
 */
#include "ExampleLevels.h"

#include "New3D/DX8Material.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/Loading.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using New3D::LodContainer;

namespace
{

class MaterialSkinsTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.Ok()); }

    // A set "data/model" of one level whose sub-meshes use the named materials, one each; each
    // material gets a texture.
    std::unique_ptr<LodContainer> Load(std::initializer_list<const char*> materials)
    {
        MeshWriter::LevelDesc level = MeshWriterTest::MinimalRigidLevel();
        // The sub-mesh and the record are copied, not referenced, because both vectors are cleared
        // just below and serve as templates for the new entries.
        const MeshWriter::SubMeshDesc subMesh = level.subMeshes[0];
        const New3D::MeshMaterialRecord record = level.materials[0];
        level.materials.clear();
        level.subMeshes.clear();
        for (const char* material : materials)
        {
            m_Rig.WriteTexture(material);
            level.materials.push_back(record);
            level.materials.back().Source.SetName(material);
            level.subMeshes.push_back(subMesh);
            // The number is the index of the material pushed in the same pass: with {"data/a",
            // "data/b"} the sub-meshes get 0 and 1.
            level.subMeshes.back().materialNumber = static_cast<std::uint32_t>(level.subMeshes.size() - 1);
        }
        m_Rig.WriteLodSet("data/model", {level});
        // The caller owns the container. A failed load shows up as a null pointer, which the tests
        // stop on with ASSERT_TRUE.
        return std::unique_ptr<LodContainer>(New3D::Loading::LoadLods("data/model"));
    }

    void Touch(const std::string& path) { m_Rig.Data().Write(path, "x"); }

    // The name of the material skin `skin` puts in place of the material of sub-mesh 0's record.
    std::string ReplacementName(LodContainer& container, unsigned skin, unsigned subMesh = 0)
    {
        LodContainer::MaterialSkin& entry = container.GetMaterialSkins()[skin];
        // The replacement is looked up between Acquire and Release, and its name is copied out
        // before Release, so nothing of the material is used afterwards.
        entry.Acquire();
        const System::EntityId material = container.GetLod(0)->GetSubMesh(subMesh)->GetMaterial();
        const System::EntityId replacement = entry.GetReplacement(material);
        const New3D::DX8Material* made =
            replacement ? New3D::MaterialManager::Inst()->QueryInlined(replacement) : nullptr;
        const std::string name = made ? made->GetName() : "";
        entry.Release();
        // Keeps the part before the first '|'. Without one, find gives npos and the whole name
        // stays; a missing replacement gives an empty string.
        return name.substr(0, name.find('|'));
    }

    // The skin index of the name, or -1.
    static int SkinIndex(const LodContainer& container, const std::string& name)
    {
        const auto& skins = container.GetMaterialSkins();
        for (unsigned i = 0; i < skins.size(); ++i)
        {
            if (skins[i].GetName() == name)
                return static_cast<int>(i);
        }
        return -1;
    }

    RenderTest::MeshRig m_Rig;
    TestSupport::LogCapture m_Log;
};

TEST_F(MaterialSkinsTest, FilesBesideAMaterialGiveItsSkinsInListingOrder)
{
    // The one-byte file supplies only the name. Red is acquired further down, so it also gets a
    // texture.
    Touch("data/a#red.png");
    m_Rig.WriteTexture("data/a#red");
    m_Rig.Data().Write("data/a#blue.mat", "<MATERIAL/>");
    // None of these adds a skin: a .tga ending, no '#', a different material name before the '#',
    // and no file ending.
    for (const char* other : {"data/a#green.tga", "data/a_red.png", "data/ab#red.png", "data/a#x"})
        Touch(other);
    std::unique_ptr<LodContainer> model = Load({"data/a"});
    ASSERT_TRUE(model);

    const auto& skins = model->GetMaterialSkins();
    ASSERT_EQ(skins.size(), 3u);
    EXPECT_EQ(skins[0].GetName(), "default");
    EXPECT_EQ(skins[0].GetReplacementCount(), 0u);
    System::TVector<System::TString> listing;
    System::FileAccessor::Inst()->List("data", false, listing);
    // The order of a directory listing is not fixed, so the expected indices 1 and 2 are taken
    // from the same listing call. Entries are matched with their folder in front.
    const auto position = [&](const char* file) { return std::find(listing.begin(), listing.end(), file); };
    const bool blueFirst = position("data/a#blue.mat") < position("data/a#red.png");
    EXPECT_EQ(SkinIndex(*model, "blue"), blueFirst ? 1 : 2);
    EXPECT_EQ(SkinIndex(*model, "red"), blueFirst ? 2 : 1);
    EXPECT_EQ(ReplacementName(*model, SkinIndex(*model, "red")), "data/a#red");
    EXPECT_EQ(ReplacementName(*model, SkinIndex(*model, "blue")), "data/a#blue");
}

// Two materials share "red", so it is one skin with two replacements. The "default" file adds no
// third skin but fills skin 0, which otherwise replaces nothing.
TEST_F(MaterialSkinsTest, OneSkinCollectsTheFilesOfEveryMaterial)
{
    Touch("data/a#red.png");
    Touch("data/b#red.jp2");
    Touch("data/b#default.png");
    std::unique_ptr<LodContainer> model = Load({"data/a", "data/b"});
    ASSERT_TRUE(model);
    const auto& skins = model->GetMaterialSkins();
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[1].GetName(), "red");
    EXPECT_EQ(skins[1].GetReplacementCount(), 2u);
    EXPECT_EQ(skins[0].GetReplacementCount(), 1u);
}

TEST_F(MaterialSkinsTest, WithoutSkinFilesTheContainerHasNoSkins)
{
    Touch("data/a#red.tga");
    Touch("data/a.png");
    std::unique_ptr<LodContainer> model = Load({"data/a"});
    ASSERT_TRUE(model);
    // Not even "default" is listed when no file qualifies.
    EXPECT_TRUE(model->GetMaterialSkins().empty());
}

TEST_F(MaterialSkinsTest, ShortRestsAndLongNamesAreHandledSafely)
{
    // "#.png" names the empty skin; "#png" is too short to be one.
    Touch("data/a#.png");
    Touch("data/a#png");
    const std::string longSkin(125, 'k');
    Touch("data/a#" + longSkin + ".png");
    std::unique_ptr<LodContainer> model = Load({"data/a"});
    ASSERT_TRUE(model);
    // The two are "default" and the empty name; the long name is left out and leaves only a
    // warning.
    ASSERT_EQ(model->GetMaterialSkins().size(), 2u);
    EXPECT_EQ(model->GetMaterialSkins()[1].GetName(), "");
    EXPECT_TRUE(m_Log.Contains("WARNING> Skin file 'data/a#" + longSkin + ".png' has a name too long"));
}

} // namespace
