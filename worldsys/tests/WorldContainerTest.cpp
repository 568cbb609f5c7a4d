#include "Engine/WorldContainer.h"
#include "System/ManagersManager.h"

#include <gtest/gtest.h>

namespace
{

using Engine::WorldContainer;

class Object : public World::IPartitionedObject
{
public:
    const Math::Mat4& PGetConcatTransform() const override { return Math::Mat4::Identity; }
    const Math::AABB& PGetAABB() const override { return m_Box; }
    System::EntityId PGetId() const override { return 5; }
    System::ClassId PGetClassId() const override { return 0; }

private:
    Math::AABB m_Box{Math::Vec3(0, 0, 0), Math::Vec3(1, 1, 1)};
};

int g_CallbackCalls = 0;
void CountCalls(const World::PartitionedObjects&, void*, const Math::Frustum&, const World::OcclusionVolume*,
                unsigned, unsigned)
{
    ++g_CallbackCalls;
}

class WorldContainerTest : public ::testing::Test
{
protected:
    void TearDown() override { System::ManagersManager::Inst().Finalize(); }
};

TEST_F(WorldContainerTest, IsOneManagerOwnedByTheRegistry)
{
    WorldContainer& container = WorldContainer::CreateInst();
    EXPECT_EQ(&WorldContainer::CreateInst(), &container);
    EXPECT_EQ(&WorldContainer::Inst(), &container);
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(0x05FF1A74), &container);
    EXPECT_STREQ(container.GetName(), "WorldContainer");
    EXPECT_FALSE(container.NeedsUpdate());
    System::ManagersManager::Inst().Finalize();
    EXPECT_FALSE(WorldContainer::IsAlive());
}

TEST_F(WorldContainerTest, StartsWithoutWorldAndWithTheDefaultSwitches)
{
    WorldContainer& container = WorldContainer::CreateInst();
    EXPECT_TRUE(container.IsEmpty());
    EXPECT_EQ(container.GetWorld(), nullptr);
    EXPECT_TRUE(container.GetModels().empty());
    EXPECT_EQ(container.GetLastCameraCell(), -1);
    EXPECT_TRUE(container.GetDrawWorld());
    EXPECT_FALSE(container.GetNoCull());
    EXPECT_FALSE(container.GetNoOcclusion());
    EXPECT_FALSE(container.GetNoPVS());
    EXPECT_FALSE(container.GetDrawWorldDebug());
    EXPECT_FALSE(container.GetDrawCamCell());
    EXPECT_FALSE(container.GetDrawCell());
    EXPECT_FALSE(container.GetDrawCurrentOccluders());
}

TEST_F(WorldContainerTest, WithoutWorldLinkingAndDrawingDoNothing)
{
    WorldContainer& container = WorldContainer::CreateInst();
    Object object;
    EXPECT_FALSE(container.Link(&object));
    EXPECT_EQ(object.GetOctreeCell(), -1);
    container.UnLink(&object);

    int data = 0;
    container.SetEntitiesCallback(&CountCalls, &data);
    EXPECT_EQ(container.GetEntitiesCallback(), &CountCalls);
    EXPECT_EQ(container.GetEntitiesCallbackData(), &data);
    g_CallbackCalls = 0;
    container.Draw(3, 0);
    EXPECT_EQ(g_CallbackCalls, 0);
    EXPECT_EQ(container.GetLastCameraCell(), -1);
}

TEST_F(WorldContainerTest, ClearKeepsSwitchesAndCallback)
{
    WorldContainer& container = WorldContainer::CreateInst();
    container.SetNoCull(true);
    container.SetDrawWorld(false);
    container.SetDrawCell(true);
    container.SetEntitiesCallback(&CountCalls, nullptr);
    container.Clear();
    EXPECT_TRUE(container.GetNoCull());
    EXPECT_FALSE(container.GetDrawWorld());
    EXPECT_TRUE(container.GetDrawCell());
    EXPECT_EQ(container.GetEntitiesCallback(), &CountCalls);
    EXPECT_TRUE(container.IsEmpty());
}

TEST_F(WorldContainerTest, UpdateCountsFrames)
{
    WorldContainer& container = WorldContainer::CreateInst();
    const std::uint32_t before = WorldContainer::GetCurrentFrame();
    container.Update(20.0f);
    container.Update(20.0f);
    EXPECT_EQ(WorldContainer::GetCurrentFrame(), before + 2);
}

} // namespace
