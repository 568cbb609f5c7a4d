// The scenes manager: the singleton's life, scenes filed by name, a scene file that does not open, and the
// scenes of a taken name that only the manager's end reaches.
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "Scenes/Scene.h"
#include "Scenes/ScenesManager.h"
#include "TestSupport/LogCapture.h"
#include "support/ScenesRig.h"

#include <gtest/gtest.h>

namespace
{

using Scenes::Scene;
using Scenes::ScenesManager;

// A plain TEST without the fixture, because the rig's constructor already creates the scenes
// manager and the first check needs it not to exist yet.
TEST(ScenesManagerLifeTest, InstIsNullUntilCreateInstAndAfterDestroyInst)
{
    EXPECT_EQ(ScenesManager::Inst(), nullptr);
    ScenesManager& made = ScenesManager::CreateInst();
    EXPECT_EQ(ScenesManager::Inst(), &made);
    EXPECT_EQ(&ScenesManager::CreateInst(), &made) << "a second call makes no other manager";
    EXPECT_TRUE(made.IsEmpty());
    ScenesManager::DestroyInst();
    EXPECT_EQ(ScenesManager::Inst(), nullptr);
}

// The rig creates the scenes manager and destroys it after each test, so the tests neither share
// scenes nor need to clean up.
class ScenesManagerTest : public ::testing::Test
{
protected:
    ScenesManager& Manager() const { return m_Rig.Scenes(); }
    Entities::EntitiesManager& Entities() { return m_Rig.Manager(); }

    ScenesTest::ScenesRig m_Rig;
};

TEST_F(ScenesManagerTest, ScenesAreFiledByTheirExactName)
{
    Scene* lower = Manager().CreateEmptyScene("menu");
    Scene* upper = Manager().CreateEmptyScene("Menu");
    ASSERT_NE(lower, upper);
    EXPECT_FALSE(Manager().IsEmpty());
    EXPECT_EQ(Manager().GetScene("menu"), lower);
    EXPECT_EQ(Manager().GetScene("Menu"), upper);
    EXPECT_EQ(Manager().GetScene("MENU"), nullptr);
    EXPECT_EQ(lower->GetName(), "menu");

    // No scene has this exact name, so the call must change nothing; a match ignoring case would
    // take "Menu" away and fail the check below.
    Manager().Unload("MENU");
    Manager().Unload("menu");
    EXPECT_EQ(Manager().GetScene("menu"), nullptr);
    EXPECT_EQ(Manager().GetScene("Menu"), upper);
    Manager().Clear();
    EXPECT_TRUE(Manager().IsEmpty());
    EXPECT_EQ(Manager().GetScene("Menu"), nullptr);
}

TEST_F(ScenesManagerTest, UnloadAndClearReleaseTheScenesEntities)
{
    // The same entity name in three scenes shows that names have to be unique within one scene,
    // not across them. The count goes from 4 to 3 after one unload, then to 1, the rig's camera.
    for (const char* name : {"b", "a", "c"})
        Manager().CreateEmptyScene(name)->CreateEntity("SceneEntity", "thing");
    ASSERT_EQ(Entities().CountEntities(), 4u) << "three entities and the rig's camera";
    Manager().Unload("b");
    EXPECT_EQ(Entities().CountEntities(), 3u);
    Manager().Clear();
    EXPECT_EQ(Entities().CountEntities(), 1u);
}

TEST_F(ScenesManagerTest, AFileThatDoesNotOpenGivesAnEmptySceneFiledUnderItsName)
{
    TestSupport::LogCapture log;
    Scene* scene = Manager().Load("SCENES/missing.xml", "intro");
    // A failed load is reported in the log and not by a null result, so callers can use the scene
    // without a check.
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Manager().GetScene("intro"), scene);
    EXPECT_EQ(log.Text(), "ERROR> Can't open Scene file 'SCENES/missing.xml'...\n");
    EXPECT_EQ(scene->GetSceneEntity(""), nullptr);
    EXPECT_EQ(Entities().CountEntities(), 1u);
    // Scripts go on filling it.
    EXPECT_NE(scene->CreateEntity("SceneEntity", "door"), nullptr);
}

TEST_F(ScenesManagerTest, ASceneOfATakenNameIsNotFiledAndGoesWithTheManager)
{
    Scene* first = Manager().CreateEmptyScene("level");
    TestSupport::LogCapture log;
    // The second scene is returned but not filed, so this pointer is the way to reach it, and
    // GetScene goes on giving the first.
    Scene* second = Manager().CreateEmptyScene("level");
    EXPECT_EQ(log.Text(),
              "WARNING> A scene named 'level' exists: the new one is not filed and stays until the "
              "scenes manager goes\n");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(Manager().GetScene("level"), first);
    EXPECT_EQ(second->GetName(), "level");

    Entities::SceneEntity* kept = second->CreateEntity("SceneEntity", "door");
    ASSERT_NE(kept, nullptr);
    // The unfiled scene is made exclusive as well, so its end with the manager covers a scene
    // whose exclusive request is still up.
    second->SetExclusive(true);
    Manager().Unload("level");
    // IsEmpty speaks of filed scenes: it is true here while the second scene and its entity are
    // still alive.
    EXPECT_TRUE(Manager().IsEmpty());
    EXPECT_EQ(Manager().GetScene("level"), nullptr);
    Manager().Clear();
    EXPECT_EQ(second->GetSceneEntity("door"), kept) << "neither Unload nor Clear reaches it";

    // This ends the second scene, so its pointer must not be used afterwards. The rig's destructor
    // calls DestroyInst again, which therefore has to accept that no manager is left.
    ScenesManager::DestroyInst();
    EXPECT_EQ(Entities().CountEntities(), 1u) << "its entity went with it";
}

} // namespace
