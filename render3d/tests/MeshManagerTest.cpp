/*
 * Tests how the mesh manager loads lod sets by name, counts references to them, falls back to a
 * default mesh and swaps containers on reload. The fixture writes a small set of textures and
 * meshes before each test; the tests then load by name, create instances from the returned id, and
 * check counts, pointers and log lines. The reference arithmetic runs through most tests: a load
 * leaves one reference, each live instance adds one, and the default mesh carries one extra. A
 * resource whose file is missing gets its own id but shows the default mesh's container, so many
 * checks compare container pointers rather than ids.
 */
#include "ExampleLevels.h"

#include "New3D/DX8SubMesh.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "New3D/MeshManager.h"
#include "System/LoadersRepository.h"
#include "TestSupport/LogCapture.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using New3D::LodContainer;
using New3D::MeshInstance;
using New3D::MeshManager;
using System::EntityId;

namespace
{

// Gathers what the load callback reports. Each callback appends one id and one name, so the two
// vectors stay in step and their size is the number of callbacks.
struct MeshLoad
{
    std::vector<EntityId> ids;
    std::vector<std::string> names;
    int failures = 0;
};

// Load callback; userData must point to a MeshLoad that is still alive when the callback runs.
void Remember(System::IResourceManager*, EntityId id, const System::TString& name, void* userData,
              bool success)
{
    auto* report = static_cast<MeshLoad*>(userData);
    report->ids.push_back(id);
    report->names.push_back(name);
    report->failures += success ? 0 : 1;
}

// Name mapping for the callback test: "rock" becomes "rock_b", whether or not such a mesh exists.
System::TString AddSuffix(const System::TString& name)
{
    return name + "_b";
}

// Googletest builds a new fixture for each test, so each one starts with its own rig, log capture
// and freshly written files.
class MeshManagerTest : public testing::Test
{
protected:
    // Writes the files but loads no mesh, so each test decides the order of loads and whether a
    // default mesh is set first. "default" has one level and "rock" has two, which lets a level
    // count tell which container is showing.
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        m_Rig.WriteTexture("rock");
        m_Rig.WriteTexture("skin");
        m_Rig.WriteTexture("skin#red");
        // Goes with the "skin#red" texture; hero's materials take "skin" as their source below,
        // and the loaded hero then offers two material skins.
        m_Rig.Data().Write("skin#red.png", "marks the skin red");
        m_Rig.WriteLodSet("default", {MeshWriterTest::MinimalRigidLevel()});
        m_Rig.WriteLodSet("rock", {MeshWriterTest::MinimalRigidLevel(), MeshWriterTest::MinimalRigidLevel()});
        MeshWriter::LevelDesc hero = MeshWriterTest::SkinnedLevel();
        // The chain of three bones is what gives a full hero instance its three transforms.
        hero.skeleton = RenderTest::SkeletonImage(RenderTest::ChainSkeleton(3));
        for (New3D::MeshMaterialRecord& record : hero.materials)
            record.Source.SetName("skin");
        m_Rig.WriteLodSet("hero", {hero});
    }

    MeshManager& Meshes() { return m_Rig.Meshes(); }

    // Relies on the callback running before Load returns, since the report lives on this stack
    // frame. A missing mesh does not count as a failure here: "ghost" comes back with a nonzero id
    // and no failure reported. The result is 0 if no callback came.
    EntityId Load(const char* name)
    {
        MeshLoad report;
        Meshes().Load(name, Remember, 0, &report, 0);
        EXPECT_EQ(report.failures, 0);
        return report.ids.empty() ? 0 : report.ids[0];
    }

    // Gives 0 for an unknown id as well, so a zero does not tell a released resource from one that
    // was never there.
    unsigned Count(EntityId resource) const
    {
        System::ResourceInfos infos;
        return MeshManager::Inst()->GetResourceInfos(resource, &infos) ? infos.RefCount : 0;
    }

    // An unknown id gives 999 rather than 0, so it cannot pass for a resource that was never
    // reloaded.
    unsigned Reloads(EntityId resource) const
    {
        System::ResourceInfos infos;
        return MeshManager::Inst()->GetResourceInfos(resource, &infos) ? infos.ReloadCount : 999;
    }

    // Same as Count, but asks the material manager; 0 again covers both an unreferenced and an
    // unknown material.
    unsigned MaterialCount(EntityId material) const
    {
        System::ResourceInfos infos;
        return New3D::MaterialManager::Inst()->GetResourceInfos(material, &infos) ? infos.RefCount : 0;
    }

    MeshInstance* Instance(EntityId id) { return Meshes().QueryInlined(id); }

    RenderTest::MeshRig m_Rig;
    TestSupport::LogCapture m_Log;
};

TEST_F(MeshManagerTest, IsTheLoaderOfMeshInstances)
{
    EXPECT_EQ(System::LoadersRepository::Inst().GetManager(0x079D2778), &Meshes());
    EXPECT_STREQ(Meshes().GetName(), "MeshManager");
    EXPECT_EQ(Meshes().GetId(), 0xD0E7C28Eu);
    System::TVector<System::TString> extensions;
    Meshes().GetFileExts(&extensions);
    EXPECT_EQ(extensions, System::TVector<System::TString>{"meshdx"});
    EXPECT_TRUE(Meshes().StripOffExtension());
}

// The second load of a name runs the callback again with the same id, but reads no file and adds
// no reference.
TEST_F(MeshManagerTest, ANameLoadsOnceAndCountsOneReference)
{
    MeshLoad report;
    EXPECT_TRUE(Meshes().Load("rock", Remember, 0, &report, 0));
    EXPECT_TRUE(Meshes().Load("rock", Remember, 0, &report, 0));
    ASSERT_EQ(report.ids.size(), 2u);
    EXPECT_EQ(report.ids[0], report.ids[1]);
    EXPECT_EQ(report.failures, 0);
    EXPECT_EQ(Count(report.ids[0]), 1u);
    EXPECT_EQ(m_Log.Count("LOADING> Loading lods set 'rock'"), 1);
    EXPECT_EQ(Meshes().QueryResource(report.ids[0])->GetLodCount(), 2u);
    EXPECT_EQ(Meshes().GetResourceIdFromName("rock"), report.ids[0]);
    // Name lookup is case sensitive, and 0 means not found.
    EXPECT_EQ(Meshes().GetResourceIdFromName("Rock"), 0u);
}

// "rock" maps to "rock_b", which exists and is loaded. "hero" maps to "hero_b", which was not
// written, so the plain name is used.
TEST_F(MeshManagerTest, TheNameMappingWinsWhenItsFileExists)
{
    m_Rig.WriteLodSet("rock_b", {MeshWriterTest::MinimalRigidLevel()});
    Meshes().RegisterUpdateMeshNameCallBack(AddSuffix);
    MeshLoad report;
    Meshes().Load("rock", Remember, 0, &report, 0);
    Meshes().Load("hero", Remember, 0, &report, 0);
    EXPECT_EQ(report.names, (std::vector<std::string>{"rock_b", "hero"}));
    // The resource is registered under the mapped name, so the name that was asked for finds
    // nothing.
    EXPECT_EQ(Meshes().GetResourceIdFromName("rock"), 0u);
}

TEST_F(MeshManagerTest, AMissingMeshShowsTheDefaultMeshWithoutOwningIt)
{
    Meshes().LoadDefaultMesh("default");
    const EntityId fallback = Meshes().GetDefaultMesh();
    ASSERT_NE(fallback, 0u);
    // One reference from the load and one for being the default mesh.
    EXPECT_EQ(Count(fallback), 2u);

    const EntityId ghost = Load("ghost");
    ASSERT_NE(ghost, 0u);
    EXPECT_NE(ghost, fallback);
    EXPECT_EQ(Meshes().QueryResource(ghost), Meshes().QueryResource(fallback));
    EXPECT_TRUE(m_Log.Contains("ERROR> Failed loading lod set 'ghost'...\n"));
    // The ghost shares the default's container, so deleting it must leave that container alive for
    // the read that follows.
    Meshes().DeleteResource(ghost);
    EXPECT_EQ(Meshes().QueryResource(fallback)->GetLodCount(), 1u);
}

// Deleting the default mesh would leave every fallback pointing at a freed container.
TEST_F(MeshManagerTest, TheDefaultMeshOutlivesItsDeletionWhileFallbacksShowIt)
{
    Meshes().LoadDefaultMesh("default");
    const EntityId fallback = Meshes().GetDefaultMesh();
    const EntityId ghost = Load("ghost");
    const EntityId instance = Meshes().Instanciate(ghost);
    const EntityId direct = Meshes().Instanciate(fallback);

    // The count is 3: two for the default mesh plus the direct instance. The ghost's instance
    // counts on the ghost, not here. Neither deletion may lower it.
    Meshes().DeleteResource(fallback);
    Meshes().DeleteResource(fallback);
    EXPECT_EQ(Count(fallback), 3u);
    // Brings the default mesh down to its own two references, the lowest it reaches, before the
    // sweep for unused resources.
    Meshes().RemoveInstance(direct);
    Meshes().DeleteUnusedResources();
    ASSERT_NE(Meshes().QueryResource(fallback), nullptr);
    EXPECT_EQ(Meshes().QueryResource(ghost), Meshes().QueryResource(fallback));
    EXPECT_EQ(Instance(instance)->GetLodContainer()->GetLodCount(), 1u);
    Meshes().ReloadAllResources();
    EXPECT_EQ(Instance(instance)->GetLodContainer(), Meshes().QueryResource(fallback));
}

// The default mesh's own file is missing here, so there is nothing to fall back on. It still gets
// an id and can be instanced, but the container and current lod are null, which callers must allow
// for.
TEST_F(MeshManagerTest, WithoutADefaultMeshAMissingMeshHasNoLevels)
{
    Meshes().LoadDefaultMesh("nothing");
    EXPECT_NE(Meshes().GetDefaultMesh(), 0u);
    EXPECT_TRUE(m_Log.Contains("ERROR> No default mesh to show for 'nothing'\n"));
    const EntityId instance = Meshes().Instanciate(Meshes().GetDefaultMesh());
    EXPECT_EQ(Instance(instance)->GetLodContainer(), nullptr);
    EXPECT_EQ(Instance(instance)->GetCurrentLod(), nullptr);
}

TEST_F(MeshManagerTest, InstancesCountReferencesAndUnusedResourcesGo)
{
    Meshes().LoadDefaultMesh("default");
    const EntityId rock = Load("rock");
    // Id 0 stands for no resource and no instance, and passes through as 0.
    EXPECT_EQ(Meshes().Instanciate(0), 0u);
    EXPECT_EQ(Meshes().GetResource(0), 0u);
    const EntityId first = Meshes().Instanciate(rock);
    const EntityId second = Meshes().CloneInstance(first);
    // One for the load, one for the instance and one for its clone.
    EXPECT_EQ(Count(rock), 3u);
    ASSERT_NE(Instance(first), nullptr);
    EXPECT_NE(Instance(first), Instance(second));
    EXPECT_EQ(Meshes().GetResource(second), rock);
    EXPECT_EQ(Instance(first)->GetLodContainer(), Meshes().QueryResource(rock));
    EXPECT_EQ(Meshes().QueryResource(rock)->GetResourceId(), rock);
    EXPECT_EQ(Meshes().QueryResource(rock)->GetResourceName(), "rock");

    Meshes().RemoveInstance(first);
    Meshes().RemoveInstance(second);
    EXPECT_EQ(Count(rock), 1u);
    EXPECT_FALSE(Meshes().Exists(first));
    EXPECT_EQ(Meshes().Query(first), nullptr);
    // A count of 1, the load's own reference, is what makes a resource unused. The default mesh
    // stays because it holds 2.
    Meshes().DeleteUnusedResources();
    EXPECT_EQ(Meshes().QueryResource(rock), nullptr);
    EXPECT_EQ(Count(Meshes().GetDefaultMesh()), 2u);
}

TEST_F(MeshManagerTest, UnknownIdsChangeNothing)
{
    const EntityId rock = Load("rock");
    const EntityId instance = Meshes().Instanciate(rock);
    const EntityId stale = Meshes().Instanciate(rock);
    Meshes().RemoveInstance(stale);
    // Removing the same instance twice must release one reference, not two. The count goes 1 + 2 -
    // 1 = 2; a second release would leave 1.
    Meshes().RemoveInstance(stale);
    Meshes().RemoveInstance(0x12345);
    Meshes().DeleteResource(rock + 1000);
    Meshes().ReloadResource(rock + 1000);
    EXPECT_EQ(Count(rock), 2u);
    EXPECT_EQ(Reloads(rock), 0u);
    EXPECT_EQ(Meshes().Query(stale), nullptr);
    EXPECT_EQ(Meshes().GetResource(stale), 0u);
    EXPECT_NE(Meshes().Query(instance), nullptr);
}

// The filter limits the instance to the "BODY" sub-mesh and it needs one matrix, while a plain
// instance of the same mesh has one for each of the three bones.
TEST_F(MeshManagerTest, ASingleTransformInstanceDrawsOneSubMeshWithOneMatrix)
{
    const EntityId hero = Load("hero");
    const EntityId id = Meshes().InstanciateWithOneTransform(hero, System::FourCC("BODY"));
    const MeshInstance* instance = Instance(id);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetFlags(), MeshInstance::SingleTransform);
    EXPECT_EQ(instance->GetFourCCFilter(), System::FourCC("BODY"));
    EXPECT_EQ(instance->GetNumTransforms(), 1u);
    EXPECT_EQ(Count(hero), 2u);
    EXPECT_EQ(Instance(Meshes().Instanciate(hero))->GetNumTransforms(), 3u);
}

// A container built in code, not read from a file, is registered with one reference, so a single
// DeleteResource removes both the id and the name. The test does not use the pointer after that.
TEST_F(MeshManagerTest, WorldSetsAreRegisteredQueriedAndDeleted)
{
    auto* container = new LodContainer;
    const EntityId id = Meshes().RegisterResource(container, "cave/pillar", 0, 0);
    EXPECT_EQ(Meshes().QueryResource(id), container);
    EXPECT_EQ(Count(id), 1u);
    EXPECT_EQ(Meshes().FindResourceId(container), id);
    Meshes().DeleteResource(id);
    EXPECT_EQ(Meshes().QueryResource(id), nullptr);
    EXPECT_EQ(Meshes().GetResourceIdFromName("cave/pillar"), 0u);
}

TEST_F(MeshManagerTest, ReloadingAResourceKeepsItsInstances)
{
    const EntityId rock = Load("rock");
    const EntityId instance = Meshes().Instanciate(rock);
    // Index 1 is valid because "rock" has two levels; a value other than 0 shows that the reload
    // keeps the choice.
    Instance(instance)->SetCurrentLodIndex(1);
    // Kept for comparing addresses only, as the reload replaces the container it points to.
    const LodContainer* before = Meshes().QueryResource(rock);
    Meshes().ReloadResource(rock);
    EXPECT_NE(Meshes().QueryResource(rock), before);
    EXPECT_EQ(Instance(instance)->GetLodContainer(), Meshes().QueryResource(rock));
    EXPECT_EQ(Instance(instance)->GetCurrentLodIndex(), 1u);
    EXPECT_EQ(Reloads(rock), 1u);
    EXPECT_EQ(Count(rock), 2u);
}

// Reloads replace every container: the default mesh's first, so those falling back on it follow,
// and instances keep their skins with the counts of the skins' materials balanced.
TEST_F(MeshManagerTest, ReloadingEverythingMovesFallbacksAndSkins)
{
    Meshes().LoadDefaultMesh("default");
    const EntityId fallback = Meshes().GetDefaultMesh();
    const EntityId hero = Load("hero");
    const EntityId ghost = Load("ghost");
    const EntityId dressed = Meshes().Instanciate(hero);
    const EntityId haunting = Meshes().Instanciate(ghost);
    ASSERT_EQ(Meshes().QueryResource(hero)->GetMaterialSkins().size(), 2u);
    Instance(dressed)->SetSkinIdx(1);
    const EntityId skin = Instance(dressed)->GetLodContainer()->GetLod(0)->GetSubMesh(0)->GetMaterial();
    const EntityId red = Instance(dressed)->GetMaterialOverride(System::FourCC("EYES"), skin);
    // Makes sure skin 1 really overrides the material; otherwise the counts below would be those
    // of the base material.
    ASSERT_NE(red, skin);
    EXPECT_EQ(MaterialCount(red), 1u);

    Meshes().ReloadAllResources();
    // Exactly one reload each, even for the ghost, which also has to follow the default mesh to
    // its new container.
    for (EntityId resource : {fallback, hero, ghost})
        EXPECT_EQ(Reloads(resource), 1u);
    EXPECT_EQ(Instance(dressed)->GetLodContainer(), Meshes().QueryResource(hero));
    EXPECT_EQ(Instance(haunting)->GetLodContainer(), Meshes().QueryResource(fallback));
    EXPECT_EQ(Meshes().QueryResource(ghost), Meshes().QueryResource(fallback));
    EXPECT_EQ(Instance(dressed)->GetSkinIdx(), 1);
    // The instance's use of skin 1 must be carried over to the new container's skin, once.
    EXPECT_EQ(Meshes().QueryResource(hero)->GetMaterialSkins()[1].GetUseCount(), 1u);
    // Read again from the new container, because the override is looked up by the sub-mesh's
    // current material.
    const EntityId reloadedSkin =
        Instance(dressed)->GetLodContainer()->GetLod(0)->GetSubMesh(0)->GetMaterial();
    EXPECT_EQ(MaterialCount(Instance(dressed)->GetMaterialOverride(System::FourCC("EYES"), reloadedSkin)),
              1u);

    // The default mesh alone: the fallbacks follow it.
    Meshes().ReloadResource(fallback);
    EXPECT_EQ(Meshes().QueryResource(ghost), Meshes().QueryResource(fallback));
    EXPECT_EQ(Instance(haunting)->GetLodContainer(), Meshes().QueryResource(fallback));

    Meshes().RemoveInstance(dressed);
    Meshes().RemoveInstance(haunting);
    // The only instance wearing the red skin is gone, so its material has no references left. The
    // meshes keep the one from their load.
    EXPECT_EQ(MaterialCount(red), 0u);
    EXPECT_EQ(Count(hero), 1u);
    EXPECT_EQ(Count(ghost), 1u);
}

TEST_F(MeshManagerTest, AReloadThatFailsFallsBackAndOneThatWorksTakesItsOwnFilesAgain)
{
    Meshes().LoadDefaultMesh("default");
    const EntityId ghost = Load("ghost");
    const EntityId instance = Meshes().Instanciate(ghost);
    // Written after the ghost has already fallen back. Two levels, against one in the default
    // mesh, show that the reload took the ghost's own file.
    m_Rig.WriteLodSet("ghost", {MeshWriterTest::MinimalRigidLevel(), MeshWriterTest::MinimalRigidLevel()});
    Meshes().ReloadResource(ghost);
    EXPECT_NE(Meshes().QueryResource(ghost), Meshes().QueryResource(Meshes().GetDefaultMesh()));
    EXPECT_EQ(Instance(instance)->GetLodContainer()->GetLodCount(), 2u);

    // With its file gone again, the reload sends the ghost and its existing instance back to the
    // default container.
    m_Rig.Data().Remove("ghost.meshdx");
    Meshes().ReloadResource(ghost);
    EXPECT_EQ(Instance(instance)->GetLodContainer(), Meshes().QueryResource(Meshes().GetDefaultMesh()));
}

} // namespace
