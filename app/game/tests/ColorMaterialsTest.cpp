// Colour names, the tinted copies of a tagged sub-mesh's material and the overrides that show them.
#include "MeshWriter/MeshWriter.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/Loading.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "System/EnumsManager.h"
#include "Vorn/ColorMaterials.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

#include <ExampleLevels.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Checks the lookup of colours by name, then the making, applying and releasing of tinted material
// copies. The fixture writes a small model to disk, loads it and puts it on a mesh instance whose
// sub-meshes are found by their material tag. Creating fills a list with one material id per
// colour, applying picks an entry by index and sets it as override for a tag, and releasing gives
// the ids back. The material manager's reference counts show whether each copy is held exactly
// once.
const System::FourCC Paint("PANT");
const System::FourCC Trim("TRIM");
const System::FourCC Glow("GLOW");
const System::FourCC Eyes("EYES");
const System::FourCC Missing("MISS");

// A teleport index is the game index minus one, so Red is 1 in one table and 0 in the other. "No
// color" and "Wind" exist for the game alone and give -1 for teleports. The whole name has to
// match, including case: "red" and "Reddish" are both unknown.
TEST(ColorNamesTest, NamesGiveTheirIndexInTheirOwnTable)
{
    struct Case
    {
        const char* Name;
        int Game;
        int Teleport;
    };
    const Case cases[] = {
        {"Red", 1, 0},       {"Green", 2, 1}, {"Blue", 3, 2}, {"Yellow", 4, 3},    {"Wind", 5, -1},
        {"No color", 0, -1}, {"red", -1, -1}, {"", -1, -1},   {"Reddish", -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Vorn::GetGameColorIndex(c.Name), c.Game);
        EXPECT_EQ(Vorn::GetTeleportColorIndex(c.Name), c.Teleport);
    }
    // The string is 9 characters long with a zero after "Red", so a comparison by full length
    // would not find it.
    EXPECT_EQ(Vorn::GetTeleportColorIndex(System::TString("Red\0Green", 9)), 0) << "up to the first zero";
}

TEST(ColorNamesTest, TheEnumerationsAndTablesAgree)
{
    Vorn::RegisterColorEnums();
    const System::EnumsManager& enums = System::EnumsManager::Inst();
    ASSERT_NE(enums.GetEnum(Vorn::GameColorsEnumId), nullptr);
    EXPECT_EQ(enums.GetEnum(Vorn::GameColorsEnumId)->GetName(), "GameColors");
    EXPECT_STREQ(enums.GetEnumEntryName(Vorn::GameColorsEnumId, 5), "Wind");
    EXPECT_EQ(enums.GetEnum(Vorn::TeleportColorsEnumId)->GetName(), "TeleportColors");
    EXPECT_STREQ(enums.GetEnumEntryName(Vorn::TeleportColorsEnumId, 0), "Red");
    for (int i = 0; i < Vorn::TeleportColorCount; ++i)
        EXPECT_EQ(Vorn::TeleportColorTable[i], Vorn::GameColorTable[i + 1]) << i;
    // Entry 0 is the "No color" slot. Its black is not what a copy shows, because the caller's own
    // colour takes its place when materials are made.
    EXPECT_EQ(Vorn::GameColorTable[0], Math::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Vorn::GetNullTag(), System::FourCC(0x4C4C554Eu));
}

// A model whose sub-meshes use the materials "paint" (tagged PANT, twice: the first counts), "trim"
// (TRIM, double-sided) and "bare" (GLOW, no texture), on a mesh instance.
class ColorMaterialsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        MeshWriter::LevelDesc level = MeshWriterTest::MinimalRigidLevel();
        // The sub-mesh and material are copied before the lists are cleared, since clearing
        // destroys the originals.
        const MeshWriter::SubMeshDesc subMesh = level.subMeshes[0];
        New3D::MeshMaterialRecord record = level.materials[0];
        // These values make the copies recognisable: the coefficient and the rim colour must be
        // carried over, while the grey diffuse colour must turn black.
        record.Source.shading.specularCoef = 12.0f;
        record.Source.shading.rimColor = 0x11223344u;
        record.Source.shading.diffuseColor = 0xFF808080u;
        level.materials.clear();
        level.subMeshes.clear();
        const struct
        {
            const char* Name;
            System::FourCC Tag;
            std::uint32_t Flags;
        } materials[] = {
            {"paint", Paint, 0},
            {"trim", Trim, New3D::MaterialSourceData::DoubleSided},
            {"bare", Glow, New3D::MaterialSourceData::NoTexture},
            {"other", Paint, 0},
        };
        for (const auto& material : materials)
        {
            // Texture files have to exist before the model is loaded below, and "bare" gets none,
            // to match its flag.
            if (!(material.Flags & New3D::MaterialSourceData::NoTexture))
                m_Rig.WriteTexture(material.Name);
            level.materials.push_back(record);
            level.materials.back().Source.SetName(material.Name);
            level.materials.back().Source.flags = material.Flags;
            level.materials.back().LocalName = material.Tag;
            level.subMeshes.push_back(subMesh);
            // The entry is already in the list, so size minus one is its own index, and each
            // sub-mesh uses the material added in the same round: the third one gets number 2.
            level.subMeshes.back().materialNumber = static_cast<std::uint32_t>(level.subMeshes.size() - 1);
        }
        m_Rig.WriteLodSet("data/model", {level});
        m_Lods.reset(New3D::Loading::LoadLods("data/model"));
        ASSERT_NE(m_Lods, nullptr);
        m_Instance.SetLodContainer(m_Lods.get());
    }

    // The lists must hold ids that were really created, or be empty, because they are all released
    // here. The instance then lets go of the container before the container is destroyed with the
    // fixture.
    void TearDown() override
    {
        for (Vorn::ColorMaterialList* list : {&m_Paint, &m_Trim, &m_Glow})
            Vorn::ReleaseColorMaterials(*list);
        m_Instance.SetLodContainer(nullptr);
    }

    New3D::MaterialManager& Materials() { return *New3D::MaterialManager::Inst(); }
    const New3D::MaterialPassData& Pass(System::EntityId id)
    {
        return Materials().QueryInlined(id)->GetData()->passes[0];
    }
    System::EntityId SourceOf(unsigned subMesh)
    {
        return m_Lods->GetLod(0)->GetSubMesh(subMesh)->GetMaterial();
    }
    // Gives 0 when the manager has no information on the id, so it can also be asked about
    // materials that were released.
    unsigned Instances(System::EntityId id)
    {
        System::ResourceInfos infos;
        return Materials().GetResourceInfos(id, &infos) ? infos.RefCount : 0;
    }
    System::TString TextureName(System::EntityId id) { return Materials().QueryInlined(id)->GetName(); }

    RenderTest::MeshRig m_Rig;
    std::unique_ptr<New3D::LodContainer> m_Lods;
    New3D::MeshInstance m_Instance{0};
    Vorn::ColorMaterialList m_Paint, m_Trim, m_Glow;
    // The colour used for index 0 in place of the table's entry.
    const Math::Vec4 m_Own{0.5f, 0.25f, 1.0f, 1.0f};
};

TEST_F(ColorMaterialsTest, EachColourGetsACopyGlowingInItWithBlackLighting)
{
    Vorn::CreateColorMaterials(Vorn::GameColorTable, 6, &m_Instance, Paint, m_Paint, m_Own);
    ASSERT_EQ(m_Paint.size(), 6u);
    // The first value is m_Own turned into bytes by cutting off the fraction: 0.5 * 255 = 127.5
    // gives 0x7F, 0.25 * 255 = 63.75 gives 0x3F, and 1 gives 0xFF, with alpha on top. The others
    // come from the table, from index 1 on.
    const std::uint32_t expected[] = {0xFF7F3FFFu, 0xFFFF1B2Cu, 0xFF55FF00u,
                                      0xFF003CFFu, 0xFFFFD200u, 0xFFFF00FFu};
    const New3D::MaterialPassData& source = Pass(SourceOf(0));
    for (unsigned i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(m_Paint[i], 0u);
        const New3D::MaterialPassData& pass = Pass(m_Paint[i]);
        EXPECT_EQ(pass.shading.emissionColor, expected[i]);
        EXPECT_EQ(pass.shading.ambientColor, 0xFF000000u);
        EXPECT_EQ(pass.shading.diffuseColor, 0xFF000000u);
        EXPECT_EQ(pass.shading.specularColor, 0xFF000000u);
        EXPECT_EQ(pass.shading.specularCoef, 12.0f);
        EXPECT_EQ(pass.shading.rimColor, 0x11223344u);
        EXPECT_EQ(pass.shading.shader, source.shading.shader);
        EXPECT_NE(pass.texture, 0u);
        EXPECT_EQ(pass.cullType, source.cullType);
        // Each copy is held once, by the list, so a single release is enough to free it.
        EXPECT_EQ(Instances(m_Paint[i]), 1u);
    }
    EXPECT_NE(m_Paint[1], m_Paint[2]);

    Vorn::CreateColorMaterials(Vorn::TeleportColorTable, 4, &m_Instance, Trim, m_Trim, m_Own);
    ASSERT_EQ(m_Trim.size(), 4u);
    // Index 1 is green in the teleport table but red in the game table, so the expected value
    // equals the game's index 2.
    EXPECT_EQ(Pass(m_Trim[1]).shading.emissionColor, 0xFF55FF00u) << "teleport green";
    EXPECT_EQ(Pass(m_Trim[1]).cullType, New3D::RenderStates::CullType::None) << "stays double-sided";

    Vorn::CreateColorMaterials(Vorn::GameColorTable, 2, &m_Instance, Glow, m_Glow, m_Own);
    ASSERT_EQ(m_Glow.size(), 2u);
    EXPECT_EQ(Pass(m_Glow[1]).texture, 0u) << "a source without texture gives copies without";
    EXPECT_EQ(Pass(m_Glow[1]).shading.emissionColor, 0xFFFF1B2Cu);
}

TEST_F(ColorMaterialsTest, MakingTheCopiesAgainReplacesTheOldInstances)
{
    Vorn::CreateColorMaterials(Vorn::GameColorTable, 3, &m_Instance, Paint, m_Paint, m_Own);
    const Vorn::ColorMaterialList first = m_Paint;
    // The array goes in with the ids of the earlier copies and is overwritten in place. Each old
    // id is given back as part of this; otherwise the counts below would be 2.
    ASSERT_TRUE(Vorn::CreateTintedMaterials(SourceOf(0), Vorn::GameColorTable, 3, m_Paint.data(), m_Own));
    EXPECT_EQ(m_Paint, first) << "the same records make the same materials";
    for (System::EntityId id : m_Paint)
        EXPECT_EQ(Instances(id), 1u) << "the old instance was given back first";
    // An unknown source material is reported through the return value.
    EXPECT_FALSE(Vorn::CreateTintedMaterials(0x7FFFFFF0u, Vorn::GameColorTable, 3, m_Paint.data(), m_Own));
}

TEST_F(ColorMaterialsTest, AMissingTagOrInstanceLeavesTheListAlone)
{
    // Placeholder ids that belong to no material made here; they show that a failed call neither
    // clears nor resizes the list.
    m_Paint = {7, 8};
    Vorn::CreateColorMaterials(Vorn::GameColorTable, 6, &m_Instance, Missing, m_Paint, m_Own);
    EXPECT_EQ(m_Paint, (Vorn::ColorMaterialList{7, 8}));
    Vorn::CreateColorMaterials(Vorn::GameColorTable, 6, nullptr, Paint, m_Paint, m_Own);
    EXPECT_EQ(m_Paint, (Vorn::ColorMaterialList{7, 8}));
    // Needed because TearDown would otherwise release 7 and 8, which this test never acquired.
    m_Paint.clear();
}

TEST_F(ColorMaterialsTest, ApplyingAColourSetsAndClearsTheOverrides)
{
    Vorn::CreateColorMaterials(Vorn::GameColorTable, 6, &m_Instance, Paint, m_Paint, m_Own);
    Vorn::CreateColorMaterials(Vorn::GameColorTable, 6, &m_Instance, Trim, m_Trim, m_Own);
    // Shorter than the other two lists on purpose, so that index 4 lies past its end.
    Vorn::CreateColorMaterials(Vorn::GameColorTable, 3, &m_Instance, Glow, m_Glow, m_Own);
    // Passed as the default to GetMaterialOverride, which returns it when a tag has no override.
    // The default can't be 0, because index 0 sets overrides whose value is 0.
    constexpr System::EntityId None = 0xFFFFFFFFu; // no override
    struct Step
    {
        int Index;
        System::EntityId Paint, Trim, Glow, Eyes;
    };
    const System::EntityId own = m_Paint[0];
    // Index 0 puts the own-colour copies on the first two tags and sets the last two to 0. Any
    // other index takes entries from all three lists and removes the override of the fourth tag.
    // An index past a list's end changes nothing for that tag, so at index 4 the third tag keeps
    // m_Glow[2] from the step before. The last step shows that index 0 also works after other
    // colours.
    const Step steps[] = {
        {0, own, m_Trim[0], 0, 0},
        {2, m_Paint[2], m_Trim[2], m_Glow[2], None}, // tag 4's override goes again
        {4, m_Paint[4], m_Trim[4], m_Glow[2], None}, // past list 3: its tag stays
        {0, own, m_Trim[0], 0, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.Index);
        Vorn::ApplyColorMaterials(step.Index, &m_Paint, &m_Trim, &m_Glow, Paint, Trim, Glow, Eyes,
                                  &m_Instance);
        EXPECT_EQ(m_Instance.GetMaterialOverride(Paint, None), step.Paint);
        EXPECT_EQ(m_Instance.GetMaterialOverride(Trim, None), step.Trim);
        EXPECT_EQ(m_Instance.GetMaterialOverride(Glow, None), step.Glow);
        EXPECT_EQ(m_Instance.GetMaterialOverride(Eyes, None), step.Eyes);
    }

    // Absent or empty lists and null tags touch nothing.
    New3D::MeshInstance other(0);
    const Vorn::ColorMaterialList empty;
    const System::FourCC& none = Vorn::GetNullTag();
    // Index 0 would set the last two tags to 0 even without lists, so null tags are passed for
    // them here. The next call can use real tags, as another index sets nothing without a list.
    Vorn::ApplyColorMaterials(0, nullptr, &empty, nullptr, Paint, Trim, none, none, &other);
    Vorn::ApplyColorMaterials(1, nullptr, &empty, nullptr, Paint, Trim, Glow, Eyes, &other);
    for (System::FourCC tag : {Paint, Trim, Glow, Eyes, none})
        EXPECT_FALSE(other.HasMaterialOverride(tag));
    // A null instance must simply be accepted, so there is nothing to check afterwards.
    Vorn::ApplyColorMaterials(1, &m_Paint, &m_Trim, &m_Glow, Paint, Trim, Glow, Eyes, nullptr);
}

TEST_F(ColorMaterialsTest, ReleasingGivesEveryInstanceBack)
{
    Vorn::CreateColorMaterials(Vorn::GameColorTable, 3, &m_Instance, Paint, m_Paint, m_Own);
    // The release empties the list, so the ids are kept here to ask for their counts afterwards.
    const Vorn::ColorMaterialList made = m_Paint;
    Vorn::ReleaseColorMaterials(m_Paint);
    EXPECT_TRUE(m_Paint.empty());
    for (System::EntityId id : made)
        EXPECT_EQ(Instances(id), 0u);
}

} // namespace
