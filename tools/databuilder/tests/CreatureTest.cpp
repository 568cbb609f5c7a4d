/*
 * Checks the generated creature data by loading it through the engine's own mesh, collision and
 * animation code instead of comparing bytes. For each test the fixture mounts the rig's data
 * folder for writing and then writes textures, meshes and the animation pack into it. The tests
 * load those results by name, and both end by searching the captured log for errors, which also
 * catches problems the loaders report without failing.
 */
#include "Anim/AnimGroup.h"
#include "Anim/AnimationManager.h"
#include "Anim/KeyframedAnimation.h"
#include "DataBuilder/CreatureAnimations.h"
#include "DataBuilder/CreatureModel.h"
#include "DataBuilder/GameTextures.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/CollisionFile.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

namespace
{

class CreatureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so the tests can take the rig,
        // the mount and the written files for granted.
        ASSERT_TRUE(rig.Ok());
        ASSERT_TRUE(System::FileAccessor::Inst()->Mount(
            "~", rig.Data().Path(), System::FileAccessor::Read | System::FileAccessor::Write));
        ASSERT_TRUE(DataBuilder::WriteGameTextures());
        ASSERT_TRUE(DataBuilder::WriteCreatureMesh());
        ASSERT_TRUE(DataBuilder::WriteAnimationPack());
    }

    // Members are built in this order and destroyed in reverse: the capture starts once the rig is
    // up, covers the writing in SetUp and ends before the rig goes.
    RenderTest::MeshRig rig;
    TestSupport::LogCapture log;
};

TEST_F(CreatureTest, BothMeshesLoadSkinnedWithTheirSkeletonAndConstraints)
{
    // Both meshes must meet the same expectations, so a change to the height or foot of one has to
    // be made to the other as well, or the loop split.
    for (const char* name : {DataBuilder::CreatureMeshName, DataBuilder::FemaleCreatureMeshName})
    {
        SCOPED_TRACE(name);
        const System::EntityId instance = rig.Meshes().LoadAndInstanciateBlocking(name, 0, 0);
        const New3D::LodContainer* container = rig.Meshes().QueryResource(rig.Meshes().GetResource(instance));
        ASSERT_NE(container, nullptr);
        // Fatal checks guard each pointer that is dereferenced further on; the plain expectations
        // let the remaining checks run and report too.
        ASSERT_NE(container->GetLod(0), nullptr);
        const New3D::Mesh& level = *container->GetLod(0);
        ASSERT_NE(level.GetSkeleton(), nullptr);
        EXPECT_NE(container->GetConstraints(), nullptr);
        ASSERT_EQ(level.GetSubMeshCount(), 1u);
        EXPECT_NE(level.GetSubMesh(0)->GetMaterial(), 0u);
        // Feet to the top of the head.
        EXPECT_FLOAT_EQ(level.GetBoundingInfo().Min.y, -4.0f);
        EXPECT_FLOAT_EQ(level.GetBoundingInfo().Max.y, 4.0f);
        // The body's round foot beside it, as the creature reads it: its bottom is the feet's.
        Vorn::CollisionFile collision;
        ASSERT_TRUE(collision.Load(System::TString(name) + ".meshcol", "dynamic collision model"));
        ASSERT_EQ(collision.GetModel().m_Spheres.size(), 1u);
        const Vorn::CollisionSphere& foot = collision.GetModel().m_Spheres[0];
        EXPECT_EQ(foot.GetTag(), DataBuilder::BodyVolumeTag);
        // The size is taken as a diameter, so half of it below the centre is the lowest point. A
        // sphere of size 2 would need its centre at -3 to touch -4.
        EXPECT_FLOAT_EQ(foot.GetCentre().y - foot.GetSize() / 2.0f, -4.0f);
    }
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

TEST_F(CreatureTest, PackHoldsEveryAnimationTheCreaturePlays)
{
    // The fixture doesn't make the animation manager, so the test creates it before loading and
    // destroys it itself.
    Anim::AnimationManager::CreateInst();
    ASSERT_TRUE(Anim::AnimationManager::Inst().LoadBinaryFile(
        DataBuilder::AnimationPackName, DataBuilder::AnimationPackName, false, nullptr, true, true));
    const Anim::AnimGroup* group =
        Anim::AnimationManager::Inst().QueryGroup(DataBuilder::CreatureAnimGroup, false);
    ASSERT_NE(group, nullptr);
    struct Expected
    {
        const char* name;
        bool loops;
    };
    // Each name is paired with whether it must loop. A wrong flag would leave a one-off such as a
    // death repeating, or a walk stopping after one pass. An animation added to the pack goes
    // unchecked until it is listed here.
    const Expected expected[] = {
        {"idle", true},
        {"walk", true},
        {"walk_left", true},
        {"walk_right", true},
        {"fall", true},
        {"flying", true},
        {"rope", true},
        {"attachedadditive", true},
        {"trolley", true},
        {"trolley_add", true},
        {"jump_land", false},
        {"death", false},
        {"death_blow", false},
        {"death_eaten", false},
        {"hit_top", false},
        {"hit_head_right", false},
        {"hit_head_back", false},
        {"hit_head_left", false},
        {"hit_head_front", false},
        {"win_laugh", false},
        {"win_jump", false},
        {"win_laugh2", false},
        {"win_dance", false},
        {"win_skate", false},
        {"saved", false},
        {"sign", true},
        {"talk", true},
        {"talk2", true},
        {"talk3", true},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        const Anim::AnimationContainer* found = group->Find(e.name);
        // A missing animation ends the test at once, so the entries after it are not looked at; a
        // wrong loop flag or an empty track list is reported and the loop goes on.
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->GetAnim(), nullptr);
        EXPECT_EQ(found->GetAnim()->IsLooping(), e.loops);
        EXPECT_FALSE(found->GetAnim()->GetTracks().empty());
    }
    // Destroyed before the log is searched, so errors logged while the manager shuts down count
    // too.
    Anim::AnimationManager::DestroyInst();
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

} // namespace
