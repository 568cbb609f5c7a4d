/*
 * Checks how the manager duplicates a single entity or a whole tree, and what a copy takes over
 * from its source. The fixture builds and flushes one small tree, a test duplicates part of it,
 * and a second Flush makes the copies queryable. Order is read from the shared journal, emptied
 * after the setup so that it holds only what the test itself caused.
 */
#include "support/SceneRig.h"

#include <gtest/gtest.h>

using Entities::SceneEntity;
using EntityTest::ChildNames;
using EntityTest::Journal;
using EntityTest::JournalOf;
using EntityTest::ProbeEntity;
using EntityTest::SceneRig;
using Strings = std::vector<std::string>;

namespace
{

class DuplicationTest : public ::testing::Test
{
protected:
    // R (1) with A (2, with A1 4) and B (3).
    void SetUp() override
    {
        m_Rig.Add(1, "R")->SetPosition(Math::Vec3(1, 0, 0));
        m_Rig.Add(2, "A", 1)->SetPosition(Math::Vec3(0, 2, 0));
        m_Rig.Add(3, "B", 1);
        m_Rig.Add(4, "A1", 2);
        Manager().Flush();
        // Generated ids start at 100 from here, well clear of the fixture's ids 1 to 4.
        Manager().ResetIDDispenser(1, 100);
        Journal().clear();
    }

    Entities::EntitiesManager& Manager() { return m_Rig.Manager(); }
    // An id the manager cannot find gives null, which the cast keeps, so callers assert before
    // using a new copy.
    ProbeEntity* Entity(System::EntityId id) { return static_cast<ProbeEntity*>(Manager().QueryEntity(id)); }

    SceneRig m_Rig;
};

Math::Mat4 At(float x, float y, float z)
{
    Math::Mat4 m;
    m.SetPosition(Math::Vec3(x, y, z));
    return m;
}

TEST_F(DuplicationTest, ACopyOfAChildIsAParentlessRootOfItselfAlone)
{
    // The matrix replaces the source's own placement: A sits at (0, 2, 0) under R, yet its copy
    // ends at (5, 5, 5) in the world.
    const System::EntityId id = Manager().DuplicateEntity(2, At(5, 5, 5), 0, CF::LoadingSessionHolder());
    EXPECT_EQ(id, 100u);
    // Until the Flush the id counts as existing but cannot be queried.
    EXPECT_EQ(Manager().QueryEntity(id), nullptr);
    EXPECT_TRUE(Manager().Exists(id));
    // OnCopied runs before the registration.
    EXPECT_EQ(Journal(), Strings{"Copied:A 100 from 2"});
    Manager().Flush();
    ProbeEntity* copy = Entity(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSceneRoot());
    EXPECT_EQ(copy->GetParent(), 0u);
    EXPECT_EQ(copy->GetFirstChildPtr(), nullptr);
    EXPECT_EQ(copy->GetWorldPosition(), Math::Vec3(5, 5, 5));
    EXPECT_EQ(Manager().CountEntities(), 5u);
}

TEST_F(DuplicationTest, ANewIdIsTakenAsGivenAndAnUnknownSourceCopiesNothing)
{
    EXPECT_EQ(Manager().DuplicateEntity(3, At(0, 0, 0), 77, CF::LoadingSessionHolder()), 77u);
    // Zero as the id argument asks for a generated id; zero as the result means nothing was
    // copied.
    EXPECT_EQ(Manager().DuplicateEntity(99, At(0, 0, 0), 0, CF::LoadingSessionHolder()), 0u);
    EXPECT_EQ(Manager().DuplicateEntityTree(99, At(0, 0, 0), true, 0, CF::LoadingSessionHolder()), 0u);
    Manager().Flush();
    EXPECT_NE(Entity(77), nullptr);
    EXPECT_EQ(Manager().CountEntities(), 5u);
}

TEST_F(DuplicationTest, ATreeIsCopiedFirstInFirstOutAndLinkedLikeItsSource)
{
    auto* session = new CF::LoadingSession;
    CF::LoadingSessionHolder holder(session);
    // The requested id 50 goes to the root alone. The descendants draw generated ids in copy
    // order, so A1 waits behind B: A 100, B 101, A1 102.
    const System::EntityId id = Manager().DuplicateEntityTree(1, At(0, 0, 9), true, 50, holder);
    EXPECT_EQ(id, 50u);
    EXPECT_EQ(session->GetTotalEntities(), 1);
    // Copies made R, A, B, A1; OnCopied in that order once all registrations are queued.
    EXPECT_EQ(Journal(), (Strings{"Copied:R 50 from 1", "Copied:A 100 from 2", "Copied:B 101 from 3",
                                  "Copied:A1 102 from 4"}));
    Manager().Flush();
    ProbeEntity* root = Entity(50);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsSceneRoot());
    EXPECT_EQ(ChildNames(root), (Strings{"A", "B"}));
    EXPECT_EQ(ChildNames(Entity(100)), Strings{"A1"});
    EXPECT_EQ(Entity(102)->GetParent(), 100u);
    EXPECT_EQ(Entity(102)->GetSceneRootPtr(), root);
    // A keeps its offset from the parent: (0, 0, 9) of the new root plus (0, 2, 0).
    EXPECT_EQ(Entity(100)->GetWorldPosition(), Math::Vec3(0, 2, 9));
    // Only the root copy counts as loaded.
    EXPECT_EQ(session->GetNumEntitiesLoaded(), 1);
    // Eight entities exist by now, but the list holds two, as many as there are scene roots.
    EXPECT_EQ(Manager().GetUpdateList(Entities::EO_DuringUpdate).size(), 2u);
}

TEST_F(DuplicationTest, WithoutRecursionOnlyTheRootIsCopied)
{
    const System::EntityId id =
        Manager().DuplicateEntityTree(1, At(0, 0, 0), false, 0, CF::LoadingSessionHolder());
    Manager().Flush();
    EXPECT_EQ(ChildNames(Entity(id)), Strings{});
    EXPECT_EQ(Manager().CountEntities(), 5u);
}

} // namespace
