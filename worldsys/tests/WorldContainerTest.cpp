/*
 * Checks the world container as long as no world is loaded: its place in the managers registry,
 * its empty state, its switches, its entities callback and its frame count. Each test gets the
 * container from CreateInst, and the fixture finalizes the registry afterwards, which ends the
 * container's life before the next test creates it again. The callback counter is a global that
 * outlives a test, so it has to be zeroed before it is read.
 */
#include "Engine/WorldContainer.h"
#include "System/ManagersManager.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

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
    // Runs even after a test that has already finalized the registry itself, so a second Finalize
    // in a row must be harmless.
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

TEST_F(WorldContainerTest, StartsWithoutWorld)
{
    WorldContainer& container = WorldContainer::CreateInst();
    EXPECT_TRUE(container.IsEmpty());
    EXPECT_EQ(container.GetWorld(), nullptr);
    EXPECT_TRUE(container.GetModels().empty());
    EXPECT_EQ(container.GetLastCameraCell(), -1);
}

// Member pointers let one loop drive every switch; the name only serves the failure message.
struct Switch
{
    const char* name;
    bool (WorldContainer::*get)() const;
    void (WorldContainer::*set)(bool);
};

const Switch kSwitches[] = {
    {"NoCull", &WorldContainer::GetNoCull, &WorldContainer::SetNoCull},
    {"NoOcclusion", &WorldContainer::GetNoOcclusion, &WorldContainer::SetNoOcclusion},
    {"NoPVS", &WorldContainer::GetNoPVS, &WorldContainer::SetNoPVS},
    {"DrawWorld", &WorldContainer::GetDrawWorld, &WorldContainer::SetDrawWorld},
    {"DrawWorldDebug", &WorldContainer::GetDrawWorldDebug, &WorldContainer::SetDrawWorldDebug},
    {"DrawCamCell", &WorldContainer::GetDrawCamCell, &WorldContainer::SetDrawCamCell},
    {"DrawCell", &WorldContainer::GetDrawCell, &WorldContainer::SetDrawCell},
    {"DrawCurrentOccluders", &WorldContainer::GetDrawCurrentOccluders,
     &WorldContainer::SetDrawCurrentOccluders},
};

TEST_F(WorldContainerTest, EachSwitchTurnsAloneAndOutlivesClear)
{
    WorldContainer& container = WorldContainer::CreateInst();
    for (const Switch& turned : kSwitches)
    {
        // Taken anew on each turn because earlier flips are not undone: when the third switch is
        // turned, the first two already hold their flipped values.
        std::vector<bool> before;
        for (const Switch& any : kSwitches)
            before.push_back((container.*any.get)());
        // Flipping the current value forces a real change whatever the switch's default is.
        const bool value = !(container.*turned.get)();
        (container.*turned.set)(value);
        container.Clear();
        for (std::size_t i = 0; i < std::size(kSwitches); ++i)
        {
            const Switch& other = kSwitches[i];
            // Comparing addresses identifies the turned switch, since both references point into
            // kSwitches.
            const bool expected = &other == &turned ? value : before[i];
            EXPECT_EQ((container.*other.get)(), expected) << "turning " << turned.name << ", " << other.name;
        }
    }
}

TEST_F(WorldContainerTest, WithoutWorldLinkingAndDrawingDoNothing)
{
    WorldContainer& container = WorldContainer::CreateInst();
    Object object;
    EXPECT_FALSE(container.Link(&object));
    EXPECT_EQ(object.GetOctreeCell(), -1);
    // The link was refused, so this unlinks an object that is in no cell.
    container.UnLink(&object);

    int data = 0;
    container.SetEntitiesCallback(&CountCalls, &data);
    EXPECT_EQ(container.GetEntitiesCallback(), &CountCalls);
    EXPECT_EQ(container.GetEntitiesCallbackData(), &data);
    g_CallbackCalls = 0;
    // Cell 3 must not be remembered as the last camera cell when there is no world to draw.
    container.Draw(3, 0);
    EXPECT_EQ(g_CallbackCalls, 0);
    EXPECT_EQ(container.GetLastCameraCell(), -1);
}

TEST_F(WorldContainerTest, ClearKeepsTheCallback)
{
    WorldContainer& container = WorldContainer::CreateInst();
    int data = 0;
    container.SetEntitiesCallback(&CountCalls, &data);
    // The data pointer survives too, so a caller whose data goes away has to replace the callback
    // itself.
    container.Clear();
    EXPECT_EQ(container.GetEntitiesCallback(), &CountCalls);
    EXPECT_EQ(container.GetEntitiesCallbackData(), &data);
    EXPECT_TRUE(container.IsEmpty());
}

TEST_F(WorldContainerTest, UpdateCountsFrames)
{
    WorldContainer& container = WorldContainer::CreateInst();
    // The count is static and may not start at zero, so only the difference is checked: from 7,
    // two updates give 9, whatever time is passed in.
    const std::uint32_t before = WorldContainer::GetCurrentFrame();
    container.Update(20.0f);
    container.Update(20.0f);
    EXPECT_EQ(WorldContainer::GetCurrentFrame(), before + 2);
}

} // namespace
