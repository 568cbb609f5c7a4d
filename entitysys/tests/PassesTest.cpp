/*
 * Runs the update, transform and draw walks over a small scene and checks which entities they
 * visit, in what order and with what drawing flags. Step drives the update and transform walks,
 * while drawing, and with it the cameras' own update, happens in PostExecute. The probes write
 * "Update:", "Feed:" and "Draw:" entries to a shared journal that tests clear between phases.
 * Registering, moving and releasing are queued, so a Flush comes before a pass that has to see
 * them.
 */
#include "Entities/IDrawable.h"
#include "New3D/DX8RenderManager.h"
#include "System/ManagersManager.h"
#include "Utilities/GizmoDrawer.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

using Entities::SceneEntity;
using EntityTest::Journal;
using EntityTest::JournalOf;
using EntityTest::ProbeEntity;
using EntityTest::SceneRig;
using Strings = std::vector<std::string>;

namespace
{

class PassesTest : public ::testing::Test
{
protected:
    Entities::EntitiesManager& Manager() { return m_Rig.Manager(); }
    // The cast is unchecked, so this is for ids registered as probes, not for a camera's id.
    ProbeEntity* Entity(System::EntityId id) { return static_cast<ProbeEntity*>(Manager().QueryEntity(id)); }

    // R with A (A1, A2) and B (B1), in front of the camera.
    void BuildTree()
    {
        m_Rig.Add(1, "R")->SetPosition(Math::Vec3(0, 0, 10));
        m_Rig.Add(2, "A", 1);
        m_Rig.Add(3, "B", 1);
        m_Rig.Add(4, "A1", 2);
        m_Rig.Add(5, "A2", 2);
        m_Rig.Add(6, "B1", 3);
        Manager().Flush();
        Journal().clear();
    }

    // A camera at the origin looking along +z.
    Entities::Camera* AddCamera(System::EntityId id)
    {
        // The camera is only handed over here; the callers Flush before they rely on it.
        auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
        camera->SetId(id);
        Manager().Register(camera, true, CF::LoadingSessionHolder(), true, 0);
        return camera;
    }

    SceneRig m_Rig;
};

TEST_F(PassesTest, EveryWalkVisitsSiblingsBeforeTheirChildren)
{
    BuildTree();
    // A walk goes on to the next sibling before it descends, and descends on the way back. So B's
    // child B1 comes before A1 and A2, although A precedes B.
    const Strings order{"R", "A", "B", "B1", "A1", "A2"};
    m_Rig.Step(20.0f);
    EXPECT_EQ(JournalOf("Update:"), order);
    EXPECT_EQ(JournalOf("Feed:"), order);

    AddCamera(10);
    Manager().Flush();
    Journal().clear();
    Manager().PostExecute();
    EXPECT_EQ(JournalOf("Draw:"), order);
}

TEST_F(PassesTest, AnInactiveEntitySkipsItsSubtreeButNotItsSiblings)
{
    BuildTree();
    Entity(2)->SetActive(false);
    m_Rig.Step(20.0f);
    EXPECT_EQ(JournalOf("Update:"), (Strings{"R", "B", "B1"}));
    // The transform walk does not look at activity.
    EXPECT_EQ(JournalOf("Feed:").size(), 6u);
}

TEST_F(PassesTest, TheSameUpdateCountUpdatesNothingTwice)
{
    BuildTree();
    m_Rig.Step(20.0f);
    Journal().clear();
    // A direct call does not raise the update count that Step has already used for this tree, so
    // neither the root nor its child A runs again.
    Entity(1)->RecursUpdate(20.0f);
    Entity(2)->RecursUpdate(20.0f);
    EXPECT_TRUE(JournalOf("Update:").empty());
}

TEST_F(PassesTest, PausesLetOnlyExclusiveOrPauseProofEntitiesUpdate)
{
    struct Case
    {
        bool gamePause;
        bool masterPause;
        bool exclusive;
        bool whenPaused;
        bool updated;
    };
    // The rows show the precedence: exclusive passes both pauses, WhenPaused passes the game pause
    // but not the master pause, and with both pauses on the master pause decides.
    const Case cases[] = {
        {false, false, false, false, true}, {true, false, false, false, false},
        {true, false, false, true, true},   {true, false, true, false, true},
        {false, true, false, true, false},  {false, true, true, false, true},
        {true, true, false, true, false},
    };
    ProbeEntity* entity = m_Rig.Add(1, "A");
    Manager().Flush();
    for (const Case& c : cases)
    {
        Journal().clear();
        // Both pauses are only requested here and take effect in the Step below, before its
        // updates.
        Manager().SetGamePause(c.gamePause);
        Manager().SetMasterPause(c.masterPause);
        entity->SetExclusive(c.exclusive);
        entity->WhenPaused = c.whenPaused;
        m_Rig.Step(20.0f);
        EXPECT_EQ(JournalOf("Update:").size(), c.updated ? 1u : 0u)
            << c.gamePause << c.masterPause << c.exclusive << c.whenPaused;
    }
}

TEST_F(PassesTest, APauseAskedForDuringAStepWaitsForTheNextOne)
{
    Manager().SetGamePause(true);
    EXPECT_FALSE(Manager().IsGamePaused());
    Manager().UpdatePause();
    EXPECT_TRUE(Manager().IsGamePaused());
    EXPECT_FALSE(Manager().GetMasterPause());
    Manager().SetGamePause(false);
    Manager().SetMasterPause(true);
    Manager().UpdatePause();
    // IsGamePaused is also true under the master pause alone, while GetMasterPause stays false
    // under a game pause.
    EXPECT_TRUE(Manager().IsGamePaused());
    EXPECT_TRUE(Manager().GetMasterPause());
}

TEST_F(PassesTest, ARootIsUpdatedAfterItsDependenciesAndTheyOnlyOnce)
{
    ProbeEntity* early = m_Rig.Add(1, "early");
    m_Rig.Add(2, "late");
    Manager().Flush();
    // Moved to a later place in the update order, entity 2 would run after entity 1 by itself, so
    // the order seen below can come from the dependency alone.
    Manager().MoveEntity(2, Entities::EO_EndUpdate, Entities::EO_Last);
    Manager().Flush();
    early->AddPrecedencyDependency(2);
    EXPECT_TRUE(early->HasPrecedencyDependency(2));
    m_Rig.Step(20.0f);
    // The dependency pulls entity 2 forward, and the single "late" shows that its own turn is then
    // skipped.
    EXPECT_EQ(JournalOf("Update:"), (Strings{"late", "early"}));

    early->RemovePrecedencyDependency(2);
    Journal().clear();
    m_Rig.Step(20.0f);
    EXPECT_EQ(JournalOf("Update:"), (Strings{"early", "late"}));
}

TEST_F(PassesTest, ReleasingADependencyForgetsItOnBothSides)
{
    ProbeEntity* root = m_Rig.Add(1, "root");
    m_Rig.Add(2, "other");
    Manager().Flush();
    root->AddPrecedencyDependency(2);
    Manager().Release(2, false);
    Manager().Flush();
    EXPECT_FALSE(root->HasPrecedencyDependency(2));
    m_Rig.Step(20.0f);
    EXPECT_EQ(JournalOf("Update:"), Strings{"root"});
}

TEST_F(PassesTest, CamerasAreUpdatedByTheDrawPassOnly)
{
    m_Rig.Add(1, "A");
    Entities::Camera* camera = AddCamera(10);
    Manager().Flush();
    EXPECT_EQ(Manager().GetFirstCamera(), camera);
    // The shake lasts 1 s. The 500 ms of the step are charged to it by PostExecute, leaving 0.5.
    camera->AddShake(1.0f, 1.0f);
    m_Rig.Step(500.0f);
    // Execute left the camera alone: its shake did not age.
    EXPECT_FLOAT_EQ(camera->GetShakes().front().Remaining, 1.0f);
    Manager().PostExecute();
    EXPECT_FLOAT_EQ(camera->GetShakes().front().Remaining, 0.5f);
    EXPECT_TRUE(camera->GetAreMatricesValid());
}

// A camera's controllers run in its update, as every entity's do.
TEST_F(PassesTest, ACamerasControllersRunInTheDrawPass)
{
    Entities::Camera* camera = AddCamera(10);
    auto* controller = static_cast<EntityTest::ProbeController*>(EntityTest::ProbeController::Inst());
    controller->SetLabel("eye");
    camera->AddController(controller, true);
    Manager().Flush();
    Journal().clear();
    m_Rig.Step(20.0f);
    EXPECT_EQ(Journal(), Strings{});
    Manager().PostExecute();
    EXPECT_EQ(Journal(), Strings{"Control:eye"});
}

TEST_F(PassesTest, AnInactiveRootIsNeitherUpdatedNorFedButStillDrawn)
{
    BuildTree();
    Entity(1)->SetActive(false);
    AddCamera(10);
    Manager().Flush();
    Journal().clear();
    m_Rig.Step(20.0f);
    Manager().PostExecute();
    EXPECT_TRUE(JournalOf("Update:").empty());
    // An inactive child is still fed, but an inactive root stops the transform walk before it
    // starts. Drawing depends on visibility, not on activity, so all six appear.
    EXPECT_TRUE(JournalOf("Feed:").empty());
    EXPECT_EQ(JournalOf("Draw:").size(), 6u);
}

TEST_F(PassesTest, AnInvisibleEntityIsNotDrawnAndNeitherIsItsSubtree)
{
    BuildTree();
    Entity(2)->SetVisible(false);
    Entity(6)->SetVisible(false);
    AddCamera(10);
    Manager().Flush();
    Journal().clear();
    Manager().PostExecute();
    EXPECT_EQ(JournalOf("Draw:"), (Strings{"R", "B"}));
}

TEST_F(PassesTest, AHiddenRenderingLayerHidesItsEntities)
{
    class LayeredProbe : public ProbeEntity
    {
    public:
        int GetRenderingLayer() const override { return Entities::GetRenderingLayerId("Gizmo"); }
    };
    auto* entity = new LayeredProbe;
    entity->SetId(1);
    entity->SetName("L");
    entity->SetPosition(Math::Vec3(0, 0, 10));
    Manager().Register(entity, true, CF::LoadingSessionHolder(), true, 0);
    AddCamera(10);
    Manager().Flush();
    Manager().PostExecute();
    EXPECT_EQ(JournalOf("Draw:"), Strings{"L"});
    Manager().SetVisible(Manager().GetRenderingLayerId("Gizmo", false), false);
    EXPECT_FALSE(entity->GetVisibleForRendering());
    Journal().clear();
    Manager().PostExecute();
    EXPECT_TRUE(JournalOf("Draw:").empty());
}

TEST_F(PassesTest, ARootOutsideTheViewIsCulledAndKeepsItsMovedMark)
{
    BuildTree();
    m_Rig.Add(7, "behind")->SetPosition(Math::Vec3(0, 0, -10));
    AddCamera(10);
    Manager().Flush();
    Journal().clear();
    Manager().PostExecute();
    EXPECT_EQ(JournalOf("Draw:").size(), 6u);
    EXPECT_TRUE(Entity(1)->GetInView());
    EXPECT_FALSE(Entity(7)->GetInView());
    // Drawing clears the moved mark down the tree, on root 1 and grandchild 4 alike. The culled
    // root keeps its mark, so the change is not lost before it is next drawn.
    EXPECT_FALSE(Entity(1)->GetFlags() & SceneEntity::FlagMoved);
    EXPECT_FALSE(Entity(4)->GetFlags() & SceneEntity::FlagMoved);
    EXPECT_TRUE(Entity(7)->GetFlags() & SceneEntity::FlagMoved);

    // Without culling the root is drawn, and its walk told that no further test is needed.
    Entity(7)->SetCullingEnabled(false);
    Journal().clear();
    Manager().PostExecute();
    EXPECT_EQ(JournalOf("Draw:").back(), "behind");
    EXPECT_TRUE(Entity(7)->GetInView());
    EXPECT_EQ(Entity(7)->LastDrawingFlags, Entities::CPF_NoFurtherTest);
    EXPECT_EQ(Entity(1)->LastDrawingFlags, 0u);
}

TEST_F(PassesTest, WithoutARenderManagerTheCameraPassCullsNothingAndSaysSoOnce)
{
    BuildTree();
    m_Rig.Add(7, "behind")->SetPosition(Math::Vec3(0, 0, -10));
    AddCamera(10);
    Manager().Flush();
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    // The manager has to leave the registry before it is deleted, or the registry would keep a
    // dangling pointer.
    ASSERT_TRUE(System::ManagersManager::Inst().UnregisterManager(renderer));
    delete renderer;
    ASSERT_FALSE(New3D::DX8RenderManager::IsAlive());

    TestSupport::LogCapture log;
    for (int pass = 0; pass < 2; ++pass)
    {
        Journal().clear();
        Manager().PostExecute();
        EXPECT_EQ(JournalOf("Draw:").size(), 7u) << "pass " << pass;
        EXPECT_TRUE(Entity(7)->GetInView());
        EXPECT_EQ(Entity(7)->LastDrawingFlags, 0u) << "tested like a root that crosses the view";
    }
    EXPECT_EQ(log.Text(), "WARNING> No render manager: the camera pass culls nothing\n");
}

TEST_F(PassesTest, InExclusiveModeOnlyExclusiveRootsAreDrawn)
{
    BuildTree();
    m_Rig.Add(7, "X")->SetPosition(Math::Vec3(0, 0, 5));
    AddCamera(10);
    Manager().Flush();
    // Exclusive mode picks roots by their exclusive mark: the tree of six is left out, and all 7
    // return once the mode is off.
    Entity(7)->SetExclusive(true);
    Manager().SetExclusiveMode(true);
    Journal().clear();
    Manager().PostExecute();
    EXPECT_EQ(JournalOf("Draw:"), Strings{"X"});
    Manager().SetExclusiveMode(false);
    Journal().clear();
    Manager().PostExecute();
    EXPECT_EQ(JournalOf("Draw:").size(), 7u);
}

TEST_F(PassesTest, DebugFlagsDrawAxesAndNames)
{
    m_Rig.Add(42, "A")->SetPosition(Math::Vec3(1, 2, 10));
    AddCamera(10);
    Manager().Flush();
    Manager().SetDrawingFlags(Entities::CPF_DrawAxes | Entities::CPF_DrawNames);
    // The drawer is one shared instance, so shapes left by other code have to go before the count
    // means anything.
    Utilities::GizmoDrawer::Inst().Clear();
    Manager().PostExecute();
    const auto& shapes = Utilities::GizmoDrawer::Inst().GetShapes();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].Kind, Utilities::GizmoDrawer::ShapeKind::Tripod);
    EXPECT_EQ(shapes[0].Transform.GetPosition(), Math::Vec3(1, 2, 10));
    EXPECT_FLOAT_EQ(shapes[0].Size, 0.25f);
    EXPECT_EQ(shapes[0].Colors[3], Math::Color(1, 1, 1, 1));
    // The label is the class name and id, not the entity's name A. One entity gives both shapes,
    // the tripod first.
    EXPECT_EQ(shapes[1].Text, "ProbeEntity / 42");
}

TEST_F(PassesTest, ACameraRegisteredAgainKeepsItsPlaceInTheCameraList)
{
    TestSupport::LogCapture log;
    Entities::Camera* first = AddCamera(10);
    Entities::Camera* second = AddCamera(11);
    Manager().Flush();
    // A second registration of id 10 is reported as an error once, and the list neither gains a
    // duplicate nor moves the camera behind 11.
    Manager().Register(first, true, CF::LoadingSessionHolder(), true, 0);
    Manager().Flush();
    EXPECT_EQ(log.Count("ERROR> Entity ID 10 not unique"), 1);
    EXPECT_EQ(Manager().GetCameras(), (System::TVector<Entities::Camera*>{first, second}));
}

class CountingDrawable : public Entities::IDrawable
{
public:
    void Draw(Entities::Camera* camera, unsigned flags) override
    {
        EntityTest::Note("Drawable:" + std::to_string(camera->GetId()) + " " + std::to_string(flags));
    }
};

TEST_F(PassesTest, DrawablesAreCalledForEveryCameraAfterTheScene)
{
    m_Rig.Add(1, "A")->SetPosition(Math::Vec3(0, 0, 10));
    AddCamera(10);
    // Camera 11 is inactive: the scene is drawn once, for camera 10, but the drawable is called
    // for both.
    AddCamera(11)->SetActive(false);
    Manager().Flush();
    Journal().clear();
    CountingDrawable drawable;
    Manager().RegisterDrawable(&drawable);
    // Registering the same object twice still gives one call per camera, and one
    // UnregisterDrawable ends the calls. That must come before the local object goes out of scope,
    // since the manager was given its address.
    Manager().RegisterDrawable(&drawable);
    Manager().SetDrawingFlags(0x40);
    Manager().PostExecute();
    EXPECT_EQ(Journal(), (Strings{"Draw:A", "Drawable:10 64", "Drawable:11 64"}));
    Manager().UnregisterDrawable(&drawable);
    Journal().clear();
    Manager().PostExecute();
    EXPECT_EQ(Journal(), Strings{"Draw:A"});
}

TEST_F(PassesTest, RenderingLayersAreFoundByExactName)
{
    EXPECT_EQ(Manager().GetRenderingLayerId("default", false), 0);
    // Names are case-sensitive, and with false an unknown name gives -1.
    EXPECT_EQ(Manager().GetRenderingLayerId("Default", false), -1);
    EXPECT_EQ(Manager().GetRenderingLayerId("Gizmo", true), 1);
    EXPECT_EQ(Entities::GetRenderingLayerId("Disabled"), 2);
    EXPECT_EQ(Manager().GetRenderingLayerId("Gizmo", true), 1);
    EXPECT_TRUE(Manager().IsVisible(1));
    Manager().SetVisible(1, false);
    EXPECT_FALSE(Manager().IsVisible(1));
    // No layer 7 exists; hiding it does not add one, as the final count of three shows. An index
    // of -1, the failed lookup, reads as invisible.
    Manager().SetVisible(7, false);
    EXPECT_FALSE(Manager().IsVisible(7));
    EXPECT_FALSE(Manager().IsVisible(-1));
    EXPECT_EQ(Manager().GetRenderingLayers().size(), 3u);
}

TEST_F(PassesTest, PartitionAllMarksEveryRootTreeMoved)
{
    BuildTree();
    AddCamera(10);
    Manager().Flush();
    // A draw pass clears the marks first; otherwise those from setup would make the check below
    // pass by itself.
    Manager().PostExecute();
    ASSERT_FALSE(Entity(6)->GetFlags() & SceneEntity::FlagMoved);
    Manager().PartitionAll();
    for (System::EntityId id = 1; id <= 6; ++id)
        EXPECT_TRUE(Entity(id)->GetFlags() & SceneEntity::FlagMoved) << id;
}

TEST_F(PassesTest, TheWorldCallbackDrawsTheVisibleObjectsThatPassItsTests)
{
    m_Rig.Add(1, "inside")->SetPosition(Math::Vec3(0, 0, 10));
    m_Rig.Add(2, "behind")->SetPosition(Math::Vec3(0, 0, -10));
    m_Rig.Add(3, "hidden")->SetPosition(Math::Vec3(0, 0, 10));
    m_Rig.Add(4, "occluded")->SetPosition(Math::Vec3(3, 0, 40));
    Entities::Camera* camera = AddCamera(10);
    Manager().Flush();
    Entity(3)->SetVisible(false);
    // Loads the camera into the renderer, whose frustum is read below; without it the tests would
    // use whatever view was set before.
    camera->ToRenderer();
    World::PartitionedObjects objects;
    for (System::EntityId id = 1; id <= 4; ++id)
        objects[id] = Entity(id);
    // Hides everything beyond x = 2.
    World::OcclusionVolume volume;
    // The plane yields x - 2, and a positive result means hidden: "occluded" gives 3 - 2 = 1,
    // "inside" gives 0 - 2 = -2.
    volume.Planes[0] = Math::Vec4(1, 0, 0, -2);
    volume.PlaneCount = 1;
    const Math::Frustum& frustum = New3D::DX8RenderManager::Inst()->GetFrustum();
    Journal().clear();

    // Flags 1 | 2 turn on the view and occlusion tests: "behind" fails the view test, "occluded"
    // the occlusion test. "hidden" is dropped in both calls because visibility is checked
    // regardless.
    Entities::EntitiesManager::DrawEntities(objects, camera, frustum, &volume, 1, 1 | 2);
    EXPECT_EQ(JournalOf("Draw:"), Strings{"inside"});
    EXPECT_EQ(Entity(1)->LastDrawingFlags, Entities::CPF_NoFurtherTest);

    // Without the tests every visible object is drawn, told that no test is needed.
    Journal().clear();
    Entities::EntitiesManager::DrawEntities(objects, camera, frustum, &volume, 1, 0);
    EXPECT_EQ(JournalOf("Draw:"), (Strings{"inside", "behind", "occluded"}));
    EXPECT_EQ(Entity(2)->LastDrawingFlags, Entities::CPF_NoFurtherTest);
}

// The octree holds every entity that entered, children too: each is drawn once, by its root's walk.
TEST_F(PassesTest, TheWorldCallbackDrawsEachEntityOfATreeOnce)
{
    BuildTree();
    Entities::Camera* camera = AddCamera(10);
    Manager().Flush();
    camera->ToRenderer();
    World::PartitionedObjects objects;
    // All six are entered, yet only R starts a walk. If children did too, A would be drawn once by
    // R's walk and again for its own entry.
    for (System::EntityId id = 1; id <= 6; ++id)
        objects[id] = Entity(id);
    Journal().clear();
    Entities::EntitiesManager::DrawEntities(objects, camera, New3D::DX8RenderManager::Inst()->GetFrustum(),
                                            nullptr, 0, 0);
    EXPECT_EQ(JournalOf("Draw:"), (Strings{"R", "A", "B", "B1", "A1", "A2"}));
}

TEST_F(PassesTest, TheUpdateLoopFlagSpansTheStep)
{
    EXPECT_FALSE(Manager().IsInUpdateLoop());
    Manager().PreExecute(20.0f);
    // The flag stays up after Execute has returned, and is down again once transforms are fed and
    // the frame ended. The game-updating flag is a separate one, set here outside the loop.
    Manager().Execute();
    EXPECT_TRUE(Manager().IsInUpdateLoop());
    Manager().FeedTransforms();
    Manager().EndFrame();
    EXPECT_FALSE(Manager().IsInUpdateLoop());
    Manager().SetGameUpdating(true);
    EXPECT_TRUE(Manager().IsGameUpdating());
}

} // namespace
