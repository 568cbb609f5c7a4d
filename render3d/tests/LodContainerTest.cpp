/*
 * Checks the container that holds a mesh's detail levels, its named tags and its material skins.
 * Levels are owned by the container, which the tests observe through the reference count of a
 * stream the meshes share. Tags are looked up by FourCC, with a default tag for unknown names.
 * Skins map a material to a replacement that exists while at least one user has acquired the skin,
 * so Acquire must come before GetReplacement gives an id.
 */
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "System/RefCountedMemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

using New3D::LodContainer;

namespace
{

LodContainer::Tag TagAt(float x, std::int32_t joint)
{
    LodContainer::Tag tag;
    tag.Matrix.SetPosition(Math::Vec3(x, 0.0f, 0.0f));
    tag.Joint = joint;
    return tag;
}

TEST(LodContainer, StartsEmptyAndCopiesEmpty)
{
    LodContainer full;
    full.SetNumLods(2);
    full.SetLod(0, new New3D::Mesh);
    full.AddTag(System::FourCC("HAND"), TagAt(1.0f, 1));
    full.GetMaterialSkins().resize(2);
    full.SetResourceId(9);
    // The copy constructor takes nothing over, so the meshes are never owned by two containers.
    const LodContainer copy(full);
    const LodContainer fresh;
    for (const LodContainer* container : {&copy, &fresh})
    {
        EXPECT_EQ(container->GetLodCount(), 0u);
        EXPECT_TRUE(container->AccessTags().empty());
        EXPECT_EQ(container->GetConstraints(), nullptr);
        EXPECT_TRUE(container->GetMaterialSkins().empty());
        EXPECT_EQ(container->GetResourceId(), 0u);
    }
}

TEST(LodContainer, TheFirstTagOfANameStaysAndTagsAreListedInOrder)
{
    TestSupport::LogCapture log;
    LodContainer container;
    container.DumpTag();
    EXPECT_EQ(log.Text(), "Tag avaiable : \n");

    container.AddTag(System::FourCC("HEAD"), TagAt(1.0f, 3));
    // The name is taken, so this tag is dropped: joint 3 and x = 1 stay.
    container.AddTag(System::FourCC("HEAD"), TagAt(2.0f, 4));
    container.AddTag(System::FourCC("ARM0"), TagAt(5.0f, 1));
    EXPECT_TRUE(container.TagExists(System::FourCC("HEAD")));
    EXPECT_EQ(container.GetTag(System::FourCC("HEAD")).Joint, 3);
    EXPECT_FLOAT_EQ(container.GetTag(System::FourCC("HEAD")).Matrix.GetPosition().x, 1.0f);
    log.Clear();
    container.DumpTag();
    // FourCC order: by the last character first, so "ARM0" comes before "HEAD".
    EXPECT_EQ(log.Text(), "Tag avaiable : \n - ARM0\n - HEAD\n");

    log.Clear();
    // An unknown name logs the list and yields a tag with joint -1 and an identity matrix, so
    // callers always get a valid reference.
    const LodContainer::Tag& missing = container.GetTag(System::FourCC("FOOT"));
    EXPECT_EQ(log.Text(), "Tag \"FOOT\" does not exist, avaiable : \n - ARM0\n - HEAD\n");
    EXPECT_EQ(missing.Joint, -1);
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(missing.Matrix(row, col), Math::Mat4::Identity(row, col));
    }
}

TEST(LodContainer, DroppedLevelsAreDeleted)
{
    char block[16] = {};
    auto* stream = new System::RefCountedMemoryStream(block, sizeof(block), false, false);
    LodContainer container;
    container.SetNumLods(3);
    for (unsigned level = 0; level < 3; ++level)
    {
        auto* mesh = new New3D::Mesh;
        mesh->SetRefCountedMemoryStream(stream);
        container.SetLod(level, mesh);
    }
    // One reference from its creation and one for each of the three meshes; each deleted mesh
    // gives one back.
    EXPECT_EQ(stream->GetRefCount(), 4u);
    container.SetNumLods(1);
    EXPECT_EQ(stream->GetRefCount(), 2u);
    // Growing again brings back an empty slot, not the deleted level.
    container.SetNumLods(2);
    EXPECT_EQ(container.GetLod(1), nullptr);
    container.SetNumLods(0);
    EXPECT_EQ(stream->GetRefCount(), 1u);
    // Gives back the creator's own reference, the last one left.
    stream->Release();
}

class MaterialSkinTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        m_Materials = New3D::MaterialManager::Inst();
        New3D::MaterialSourceData record;
        record.flags = New3D::MaterialSourceData::NoTexture;
        record.SetName("bark");
        m_Bark = m_Materials->CreateMaterial(record);
        record.SetName("bark#red");
        // This stores just the source record; the replacement material is made when the skin is
        // first acquired.
        m_Skin.AddReplacement(m_Bark, record);
        m_Skin.SetName("red");
    }

    // Reads the manager's reference count, taking a material it no longer knows as 0.
    unsigned Instances(System::EntityId id) const
    {
        System::ResourceInfos infos;
        return m_Materials->GetResourceInfos(id, &infos) ? infos.RefCount : 0;
    }

    RenderTest::MeshRig m_Rig;
    New3D::MaterialManager* m_Materials = nullptr;
    System::EntityId m_Bark = 0;
    LodContainer::MaterialSkin m_Skin;
};

TEST_F(MaterialSkinTest, ReplacementsLiveWhileTheSkinIsInUse)
{
    EXPECT_EQ(m_Skin.GetReplacement(m_Bark), 0u);
    m_Skin.Acquire();
    // The second user adds to the use count but makes no second instance, as the count of 1 below
    // shows.
    m_Skin.Acquire();
    const System::EntityId red = m_Skin.GetReplacement(m_Bark);
    ASSERT_NE(red, 0u);
    EXPECT_NE(red, m_Bark);
    EXPECT_EQ(Instances(red), 1u);
    EXPECT_EQ(m_Skin.GetReplacement(m_Bark + 1), 0u);

    m_Skin.Release();
    EXPECT_EQ(m_Skin.GetReplacement(m_Bark), red);
    // The last user's release drops the replacement material, and its id reads 0 again.
    m_Skin.Release();
    EXPECT_EQ(m_Skin.GetReplacement(m_Bark), 0u);
    EXPECT_EQ(Instances(red), 0u);
    EXPECT_EQ(m_Skin.GetUseCount(), 0u);
}

TEST_F(MaterialSkinTest, ACopiedSkinIsEmpty)
{
    const LodContainer::MaterialSkin copy(m_Skin);
    EXPECT_TRUE(copy.GetName().empty());
    EXPECT_EQ(copy.GetReplacementCount(), 0u);
    EXPECT_EQ(copy.GetUseCount(), 0u);
}

TEST_F(MaterialSkinTest, TheResourceNameComesFromTheMeshManager)
{
    LodContainer container;
    EXPECT_EQ(container.GetResourceName(), "Unknown resource name");
    auto* registered = new LodContainer;
    // The name belongs to the manager's record, so the container finds it just through the id set
    // on the next line; with no id it reports the fallback text.
    const System::EntityId id = m_Rig.Meshes().RegisterResource(registered, "props/barrel", 0, 0);
    registered->SetResourceId(id);
    EXPECT_EQ(registered->GetResourceName(), "props/barrel");
}

} // namespace
