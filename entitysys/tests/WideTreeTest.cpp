// A level of 100 000 siblings through every walk that follows sibling lists: none may grow the stack
// with the length of the list.
#include "support/SceneRig.h"

#include <gtest/gtest.h>

using Entities::SceneEntity;
using EntityTest::SceneRig;
using EntityTest::TallyEntity;

namespace
{

constexpr unsigned Siblings = 100000;
constexpr System::EntityId FirstChildId = 1000;

class WideTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = static_cast<TallyEntity*>(TallyEntity::Inst());
        m_Root->SetId(1);
        m_Root->SetPosition(Math::Vec3(0, 0, 10));
        EntityTest::AttachTallyChildren(m_Root, Siblings, FirstChildId);
        Manager().AddToList(m_Root);
        Manager().Flush();
    }

    Entities::EntitiesManager& Manager() { return m_Rig.Manager(); }
    SceneEntity* Last() { return Manager().QueryEntity(FirstChildId + Siblings - 1); }

    unsigned CountMoved() const
    {
        unsigned moved = 0;
        for (const SceneEntity* child = m_Root->GetFirstChildPtr(); child; child = child->GetSiblingPtr())
            moved += (child->GetFlags() & SceneEntity::FlagMoved) ? 1 : 0;
        return moved;
    }

    SceneRig m_Rig;
    TallyEntity* m_Root = nullptr;
};

TEST_F(WideTreeTest, EveryWalkReachesEverySibling)
{
    // The map and the root list (AddTreeToLists).
    ASSERT_EQ(Manager().CountEntities(), Siblings + 1);

    // Update and transform passes.
    m_Rig.Step(20.0f);
    EXPECT_EQ(TallyEntity::Updates, Siblings + 1);
    EXPECT_EQ(TallyEntity::Feeds, Siblings + 1);

    // The camera pass, which clears the moved marks of what it drew.
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(2);
    Manager().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    Manager().PostExecute();
    EXPECT_EQ(TallyEntity::Draws, Siblings + 1);
    EXPECT_EQ(CountMoved(), 0u);

    // The moved descent of TransformUpdated, and PartitionAll's.
    m_Root->TransformUpdated();
    EXPECT_EQ(CountMoved(), Siblings);
    Manager().PostExecute();
    ASSERT_EQ(CountMoved(), 0u);
    Manager().PartitionAll();
    EXPECT_EQ(CountMoved(), Siblings);

    // The world box covers every child once its transform is brought up to date.
    Last()->SetPosition(Math::Vec3(7, 0, 0));
    Last()->GetConcatTransform();
    EXPECT_EQ(m_Root->GetDynamicBBox().max.x, 7.0f);
}

TEST_F(WideTreeTest, ReparentingTheRootGivesEverySiblingTheNewSceneRoot)
{
    auto* top = static_cast<TallyEntity*>(TallyEntity::Inst());
    top->SetId(3);
    Manager().Register(top, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    // SetSceneRootPtrRecurs along the whole list.
    Manager().SetParent(1, 3, 0);
    Manager().Flush();
    EXPECT_EQ(Last()->GetSceneRootPtr(), top);
    Manager().SetParent(1, 0, 0);
    Manager().Flush();
    EXPECT_EQ(Last()->GetSceneRootPtr(), m_Root);
}

TEST_F(WideTreeTest, TheTreeLeavesAndReentersTheListsAndIsReleasedWhole)
{
    // RemoveTreeFromLists and AddTreeToLists.
    Manager().RemoveFromList(1);
    Manager().Flush();
    EXPECT_TRUE(Manager().IsEmpty());
    Manager().AddToList(m_Root);
    Manager().Flush();
    EXPECT_EQ(Manager().CountEntities(), Siblings + 1);

    Manager().ClearScene(false);
    Manager().Flush();
    EXPECT_TRUE(Manager().IsEmpty());
}

} // namespace
