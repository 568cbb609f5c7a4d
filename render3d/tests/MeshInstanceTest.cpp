/*
 * Checks how a mesh instance follows the LOD container it is given: the number of its transforms,
 * the level it reads, and the skin and material overrides it resolves. Skins are counted by use,
 * so several tests watch the count rise when an instance selects a skin and fall when it changes
 * skin, changes container or is destroyed. The last test covers a mesh by itself, with its display
 * distance, its load state and the one reference it holds on its stream.
 */
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "New3D/MeshInstance.h"
#include "System/RefCountedMemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

#include <memory>

using New3D::LodContainer;
using New3D::Mesh;
using New3D::MeshInstance;

namespace
{

// A container whose levels have skeletons of the given joint counts (0: rigid).
struct SkinnedSet
{
    explicit SkinnedSet(std::initializer_list<unsigned> joints)
    {
        container.SetNumLods(static_cast<unsigned>(joints.size()));
        unsigned level = 0;
        for (unsigned count : joints)
        {
            auto* mesh = new Mesh;
            if (count > 0)
            {
                // Each joint j after the root is offset by (j, 0, 0) from its parent, so a
                // transform filled from the bind pose can be recognised by its x.
                Anim::SkeletonDesc desc = RenderTest::ChainSkeleton(count);
                for (unsigned j = 1; j < count; ++j)
                    desc.Joints[j].BindLocal.SetPosition(Math::Vec3(float(j), 0.0f, 0.0f));
                skeletons.push_back(std::make_unique<RenderTest::SkeletonBlock>(desc));
                mesh->SetSkeleton(skeletons.back()->Get());
            }
            container.SetLod(level++, mesh);
        }
    }

    // Declared before the container, so the container is destroyed first and the skeleton blocks
    // are still there while its meshes go.
    std::vector<std::unique_ptr<RenderTest::SkeletonBlock>> skeletons;
    LodContainer container;
};

TEST(MeshInstance, StartsWithoutContainerSkinOrTransforms)
{
    MeshInstance instance(42);
    EXPECT_EQ(instance.GetResource(), 42u);
    EXPECT_EQ(instance.GetCurrentLodIndex(), 0u);
    // -1 stands for no skin, since 0 is a valid skin index.
    EXPECT_EQ(instance.GetSkinIdx(), -1);
    EXPECT_EQ(instance.GetFlags(), 0u);
    EXPECT_EQ(instance.GetFourCCFilter(), System::FourCC("NULL"));
    EXPECT_EQ(instance.GetNumTransforms(), 0u);
    EXPECT_EQ(instance.GetCurrentLod(), nullptr);
    EXPECT_FALSE(instance.HasMaterialOverride(System::FourCC("SKIN")));
    EXPECT_TRUE(instance.IsValid());
}

TEST(MeshInstance, TransformsFollowLevelZerosSkeletonAndNeverShrink)
{
    SkinnedSet twenty({20, 20});
    SkinnedSet five({5});
    SkinnedSet rigid({0});

    MeshInstance none(0);
    // Even without a container an instance has one transform, its own placement.
    none.SetLodContainer(nullptr);
    EXPECT_EQ(none.GetNumTransforms(), 1u);
    EXPECT_FALSE(none.GetFlags() & MeshInstance::SkeletonInUse);

    MeshInstance single(0);
    // The flag is set before the container, because the transforms are sized when the container is
    // set. With it, 20 joints still give a single transform.
    single.SetFlags(MeshInstance::SingleTransform);
    single.SetLodContainer(&twenty.container);
    EXPECT_EQ(single.GetNumTransforms(), 1u);
    EXPECT_FALSE(single.GetFlags() & MeshInstance::SkeletonInUse);

    MeshInstance instance(0);
    instance.SetLodContainer(&twenty.container);
    EXPECT_EQ(instance.GetNumTransforms(), 20u);
    EXPECT_EQ(instance.GetFlags(), MeshInstance::SkeletonInUse);
    // Kept to show that going down to 5 transforms reuses the same array. Only the count changes,
    // and pointers to the transforms stay good.
    const Math::Mat4* array = instance.GetTransforms();

    instance.SetLodContainer(&five.container);
    EXPECT_EQ(instance.GetNumTransforms(), 5u);
    EXPECT_EQ(instance.GetTransforms(), array);

    instance.SetLodContainer(&rigid.container);
    EXPECT_EQ(instance.GetNumTransforms(), 1u);
    EXPECT_FALSE(instance.GetFlags() & MeshInstance::SkeletonInUse);

    // Growing after more than one transform fills the old count from the bind pose.
    instance.SetLodContainer(&five.container);
    // The count goes from 5 to 20. Joint 3 lies inside the old count of 5, which is the part the
    // bind pose fills.
    instance.SetLodContainer(&twenty.container);
    EXPECT_EQ(instance.GetNumTransforms(), 20u);
    EXPECT_TRUE(instance.GetFlags() & MeshInstance::TransformsDirty);
    // 3 is joint 3's own bind offset from its parent. Added up along the chain it would be 1 + 2 +
    // 3 = 6, so the transforms hold local values.
    EXPECT_FLOAT_EQ(instance.GetTransform(3).GetPosition().x, 3.0f);
}

TEST(MeshInstance, ALodIndexPastTheLevelsReadsTheLastLevel)
{
    SkinnedSet set({0, 0, 0});
    MeshInstance instance(0);
    instance.SetLodContainer(&set.container);
    instance.SetCurrentLodIndex(1);
    EXPECT_EQ(instance.GetCurrentLod(), set.container.GetLod(1));
    // The index is stored as given and limited only when the level is read: 9 stays 9, but with
    // three levels it reads level 2. A container without levels has no last one, so the result is
    // null.
    instance.SetCurrentLodIndex(9);
    EXPECT_EQ(instance.GetCurrentLodIndex(), 9u);
    EXPECT_EQ(instance.GetCurrentLod(), set.container.GetLod(2));

    LodContainer empty;
    instance.SetLodContainer(&empty);
    EXPECT_EQ(instance.GetCurrentLod(), nullptr);
}

class MeshInstanceSkins : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        m_Materials = New3D::MaterialManager::Inst();
        // Both materials are created before Fill, which uses m_Bark as the material that each skin
        // replaces.
        m_Bark = Material("bark");
        m_Leaf = Material("leaf");
        Fill(m_Container, {"default", "red", "blue"});
    }

    System::EntityId Material(const char* name) { return m_Materials->CreateMaterial(Record(name)); }

    static New3D::MaterialSourceData Record(const char* name)
    {
        New3D::MaterialSourceData record;
        record.SetName(name);
        // Lets the materials be created without texture files, as this fixture writes none.
        record.flags = New3D::MaterialSourceData::NoTexture;
        return record;
    }

    // Skins replacing the bark material, each by a material named after the skin.
    void Fill(LodContainer& container, std::initializer_list<const char*> names)
    {
        // Sized once up front, so the references taken in the loop are not invalidated by growth.
        container.GetMaterialSkins().resize(names.size());
        unsigned i = 0;
        for (const char* name : names)
        {
            LodContainer::MaterialSkin& skin = container.GetMaterialSkins()[i++];
            skin.SetName(name);
            skin.AddReplacement(m_Bark, Record((std::string("bark#") + name).c_str()));
        }
    }

    unsigned UseCount(unsigned skin) const { return m_Container.GetMaterialSkins()[skin].GetUseCount(); }

    // Declared before the container, which is destroyed first and so lets go of its skins while
    // the rig still exists.
    RenderTest::MeshRig m_Rig;
    TestSupport::LogCapture m_Log;
    New3D::MaterialManager* m_Materials = nullptr;
    System::EntityId m_Bark = 0;
    System::EntityId m_Leaf = 0;
    LodContainer m_Container;
};

TEST_F(MeshInstanceSkins, SelectingASkinAcquiresItAndDroppingItReleasesIt)
{
    auto instance = std::make_unique<MeshInstance>(0);
    instance->SetLodContainer(&m_Container);
    instance->SetSkinIdx(1);
    // Selecting the current skin again must not count twice, or the single release later would
    // leave the skin in use.
    instance->SetSkinIdx(1);
    EXPECT_EQ(UseCount(1), 1u);
    EXPECT_NE(instance->GetMaterialOverride(System::FourCC("BARK"), m_Bark), m_Bark);

    // An index past the three skins is refused with a warning, and the instance keeps skin 1 and
    // its use of it.
    instance->SetSkinIdx(7);
    EXPECT_EQ(instance->GetSkinIdx(), 1);
    EXPECT_TRUE(m_Log.Contains("WARNING> Mesh instance has no skin 7 (3 skins)\n"));
    // Names are compared with case, so "Blue" matches nothing and leaves the selection as it was.
    instance->SetSkinName("Blue");
    EXPECT_EQ(instance->GetSkinIdx(), 1);
    instance->SetSkinName("blue");
    EXPECT_EQ(instance->GetSkinIdx(), 2);
    EXPECT_EQ(UseCount(1), 0u);
    EXPECT_EQ(UseCount(2), 1u);

    instance->SetSkinIdx(-1);
    EXPECT_EQ(UseCount(2), 0u);
    EXPECT_EQ(instance->GetMaterialOverride(System::FourCC("BARK"), m_Bark), m_Bark);

    instance->SetSkinIdx(2);
    // Destroying the instance has to give back the skin it still holds.
    instance.reset();
    EXPECT_EQ(UseCount(2), 0u);
}

TEST_F(MeshInstanceSkins, MaterialsResolveOverrideThenSkinThenDefault)
{
    MeshInstance instance(0);
    instance.SetLodContainer(&m_Container);
    const System::FourCC bark("BARK");
    const System::FourCC leaf("LEAF");
    EXPECT_EQ(instance.GetMaterialOverride(bark, m_Bark), m_Bark);

    instance.SetSkinIdx(1);
    // The skin's replacement is there to be read because the instance has acquired the skin.
    const System::EntityId red = m_Container.GetMaterialSkins()[1].GetReplacement(m_Bark);
    ASSERT_NE(red, 0u);
    EXPECT_EQ(instance.GetMaterialOverride(bark, m_Bark), red);
    // The skin replaces bark only.
    EXPECT_EQ(instance.GetMaterialOverride(leaf, m_Leaf), m_Leaf);

    instance.SetMaterialOverride(bark, m_Leaf);
    EXPECT_TRUE(instance.HasMaterialOverride(bark));
    EXPECT_EQ(instance.GetMaterialOverride(bark, m_Bark), m_Leaf);
    // An override of 0 is still an override. It yields 0 and does not fall through to the skin or
    // the default.
    instance.SetMaterialOverride(bark, 0);
    EXPECT_EQ(instance.GetMaterialOverride(bark, m_Bark), 0u);
    instance.RemoveMaterialOverride(bark);
    // Leaf never had an override, so removing one must change nothing. With bark's override gone,
    // the skin's material shows again.
    instance.RemoveMaterialOverride(leaf);
    EXPECT_EQ(instance.GetMaterialOverride(bark, m_Bark), red);
}

TEST_F(MeshInstanceSkins, ASkinMovesToTheNewContainerWhenItHasTheIndex)
{
    LodContainer reloaded;
    Fill(reloaded, {"default", "red", "blue"});
    LodContainer plain;
    Fill(plain, {"default"});

    // Declared after the containers and so destroyed before them, while the skins it may hold
    // still exist.
    MeshInstance instance(0);
    instance.SetLodContainer(&m_Container);
    instance.SetSkinIdx(2);
    instance.SetLodContainer(&reloaded);
    EXPECT_EQ(UseCount(2), 0u);
    EXPECT_EQ(reloaded.GetMaterialSkins()[2].GetUseCount(), 1u);
    EXPECT_EQ(instance.GetSkinIdx(), 2);

    // This container has a single skin, so index 2 does not exist in it. The old skin is released
    // and the selection falls back to -1.
    instance.SetLodContainer(&plain);
    EXPECT_EQ(reloaded.GetMaterialSkins()[2].GetUseCount(), 0u);
    EXPECT_EQ(instance.GetSkinIdx(), -1);
}

TEST(Mesh, KeepsItsDistanceItsStateAndOneStreamReference)
{
    Mesh mesh;
    mesh.SetDisplayDist(4.0f);
    EXPECT_FLOAT_EQ(mesh.GetDisplayDistSq(), 16.0f);
    EXPECT_EQ(mesh.GetLocalScore(), -1);
    EXPECT_EQ(mesh.GetState(), Mesh::State::NotLoaded);
    EXPECT_TRUE(mesh.LoadToVRam());
    EXPECT_EQ(mesh.GetState(), Mesh::State::Loaded);
    mesh.UnloadFromVRam();
    EXPECT_EQ(mesh.GetState(), Mesh::State::NotLoaded);

    char block[16] = {};
    // A new stream starts with a count of 1 that belongs to this test. The holder adds one of its
    // own, hence the 2 below.
    auto* first = new System::RefCountedMemoryStream(block, sizeof(block), false, false);
    auto* second = new System::RefCountedMemoryStream(block, sizeof(block), false, false);
    {
        Mesh holder;
        holder.SetRefCountedMemoryStream(first);
        // Setting the same stream again must leave the count at 2, without a second reference and
        // without losing the first.
        holder.SetRefCountedMemoryStream(first);
        EXPECT_EQ(first->GetRefCount(), 2u);
        holder.SetRefCountedMemoryStream(second);
        EXPECT_EQ(first->GetRefCount(), 1u);
        EXPECT_EQ(second->GetRefCount(), 2u);
    }
    // The holder is gone and has released its stream, so only the test's own reference is left.
    EXPECT_EQ(second->GetRefCount(), 1u);
    first->Release();
    second->Release();
}

} // namespace
