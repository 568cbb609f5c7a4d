// A scene: its file in hundredths of a unit, entities and modes made by type name, the exclusive mode,
// the camera modes handed to the camera manager and taken off it at the clearing, the dump, and what is
// kept aside or refused (duplicate names, objects of other classes).
#include "CF/TemplateFactory.h"
#include "Cam/FixedCameraMode.h"
#include "Cam/ICameraMode.h"
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "Scenes/Scene.h"
#include "Scenes/ScenesManager.h"
#include "TestSupport/LogCapture.h"
#include "support/ScenesRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Scenes::Scene;

// Makes an entity meant for WriteSceneFile, which serializes it and then destroys it, so a test
// must not keep the pointer. The position is in file units: 250 here is read back as 2.5.
Entities::SceneEntity* NewEntity(const char* name, const Math::Vec3& position)
{
    auto* entity = static_cast<Entities::SceneEntity*>(Entities::SceneEntity::Inst());
    entity->SetName(name);
    entity->SetPosition(position);
    return entity;
}

// The camera counterpart of NewEntity, with the same ownership: the mode lives until
// WriteSceneFile has written it. Position and look-at point are both given in hundredths.
Cam::ICameraMode* NewMode(const char* name, const Math::Vec3& position, const Math::Vec3& lookat)
{
    auto* mode = static_cast<Cam::ICameraMode*>(Cam::FixedCameraMode::Inst());
    mode->SetName(name);
    mode->SetPosition(position);
    mode->SetLookat(lookat);
    return mode;
}

// Googletest builds a new fixture for each test, so the rig, its scenes manager and its camera
// manager start afresh and nothing a test leaves loaded reaches the next one.
class SceneTest : public ::testing::Test
{
protected:
    Scenes::ScenesManager& Scenes() const { return m_Rig.Scenes(); }
    Entities::EntitiesManager& Entities() { return m_Rig.Manager(); }
    Cam::CameraManager& Cameras() const { return m_Rig.CameraManager(); }

    // The names of the probes the camera pass draws.
    std::vector<std::string> Drawn()
    {
        // The journal is emptied first so that the result holds the names of this one pass;
        // otherwise a second call in the same test would also return the draws of the first.
        EntityTest::Journal().clear();
        Entities().PostExecute();
        return EntityTest::JournalOf("Draw:");
    }

    ScenesTest::ScenesRig m_Rig;
};

TEST_F(SceneTest, AFileGivesPositionsInHundredthsOfAUnit)
{
    // The written objects are destroyed before Load runs, so whatever the scene finds below was
    // made from the file. For the crate, 250 / 100 gives 2.5 and -100 / 100 gives -1.
    m_Rig.WriteSceneFile("SCENES/intro.xml",
                         {NewEntity("crate", Math::Vec3(250, -100, 0)),
                          NewMode("wide", Math::Vec3(300, 200, 1000), Math::Vec3(100, -50, 0))});
    Scene* scene = Scenes().Load("SCENES/intro.xml", "intro");

    Entities::SceneEntity* crate = scene->GetSceneEntity("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetPosition(), Math::Vec3(2.5f, -1.0f, 0.0f));
    // No Flush stands between Load and this query, so an entity left waiting for the next flush
    // would fail here. Scripts can therefore look up a loaded entity by id at once.
    EXPECT_EQ(Entities().QueryEntity(crate->GetId()), crate) << "registered when Load returns";
    EXPECT_NE(crate->GetId(), m_Rig.Camera().GetId()) << "a new id";

    Cam::ICameraMode* wide = scene->GetCamera("wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetPosition(), Math::Vec3(3.0f, 2.0f, 10.0f));
    EXPECT_EQ(wide->GetLookat(), Math::Vec3(1.0f, -0.5f, 0.0f));
    // The up vector is a direction. Scaled along with the points it would come back as (0, 0.01,
    // 0).
    EXPECT_EQ(wide->GetUp(), Math::Vec3(0.0f, 1.0f, 0.0f)) << "only the position and the look-at point";

    Cam::ICameraMode* made = scene->CreateCamera("FixedCameraMode", "close");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(scene->GetCamera("close"), made);
    EXPECT_EQ(made->GetName(), "close");
    // The mode's own default position is (0, 0, 100). If CreateCamera applied the file's scaling,
    // this would read (0, 0, 1).
    EXPECT_EQ(made->GetPosition(), Math::Vec3(0.0f, 0.0f, 100.0f)) << "a made mode is not scaled";
}

TEST_F(SceneTest, ATypeNameMakesTheTemplateFirstThenTheClassOfThatName)
{
    // The transform is written in rows of four with the translation as the last value of the first
    // three rows: 300, -200 and 0. The entity is expected at (3, -2, 0), so a template's
    // translation is in hundredths as well.
    m_Rig.WriteText("templates/lamp.tpl",
                    "<Template parent=\"SceneEntity\"><CullingEnabled> false "
                    "</CullingEnabled><Transform> (1,0,0,300,0,1,0,-200,0,0,1,0,0,0,0,1) "
                    "</Transform></Template>");
    // The templates have to be loaded before the first CreateEntity, or "lamp" would name neither
    // a template nor a class.
    CF::TemplateFactory::Inst().LoadTemplates("templates/", false, false);
    Scene* scene = Scenes().CreateEmptyScene("props");

    struct Case
    {
        const char* TypeName;
        const char* Name;
        bool Culling;
        Math::Vec3 Position;
    };
    // Culling tells the two sources apart: the template turns it off, while entities made straight
    // from a class keep it on and stand at the origin. The upper-case spelling checks that the
    // class lookup ignores case.
    const Case cases[] = {
        {"lamp", "from template", false, Math::Vec3(3.0f, -2.0f, 0.0f)},
        {"SCENEENTITY", "from class", true, Math::Vec3::Zero},
        {"ProbeEntity", "probe", true, Math::Vec3::Zero},
    };
    for (const Case& test : cases)
    {
        Entities::SceneEntity* entity = scene->CreateEntity(test.TypeName, test.Name);
        ASSERT_NE(entity, nullptr) << test.TypeName;
        EXPECT_EQ(scene->GetSceneEntity(test.Name), entity) << test.TypeName;
        EXPECT_EQ(entity->GetName(), test.Name);
        EXPECT_EQ(entity->GetCullingEnabled(), test.Culling) << test.TypeName;
        EXPECT_EQ(entity->GetPosition(), test.Position) << test.TypeName;
    }

    // Counted before the failing calls, so the comparison below shows that an unknown type name
    // leaves no half-made entity registered.
    const unsigned entities = Entities().CountEntities();
    EXPECT_EQ(scene->CreateEntity("nothing", "none"), nullptr);
    EXPECT_EQ(scene->CreateCamera("nothing", "none"), nullptr);
    EXPECT_EQ(scene->GetSceneEntity("none"), nullptr);
    EXPECT_EQ(scene->GetCamera("none"), nullptr);
    EXPECT_EQ(Entities().CountEntities(), entities);
    EXPECT_NE(scene->CreateCamera("fixedcameramode", "low"), nullptr) << "class names ignore case";
}

TEST_F(SceneTest, AnExclusiveSceneRaisesTheExclusiveModeOnceAndItsUnloadLowersIt)
{
    // Culling is off on the probes of this test so that the exclusive mode alone decides what is
    // drawn, not where the camera looks.
    m_Rig.Add(50, "outside")->SetCullingEnabled(false);
    Entities().Flush();
    Scene* scene = Scenes().CreateEmptyScene("cut");
    Entities::SceneEntity* inside = scene->CreateEntity("ProbeEntity", "inside");
    inside->SetCullingEnabled(false);
    // The baseline: with no exclusive scene both probes are drawn, so a name missing later is the
    // work of the exclusive mode.
    ASSERT_EQ(Drawn(), (std::vector<std::string>{"outside", "inside"}));

    scene->SetExclusive(true);
    // The repeated call must not raise a second request. If it did, the one lowered at the unload
    // would leave another standing, and "outside" would still be hidden in the last check.
    scene->SetExclusive(true);
    EXPECT_TRUE(scene->IsExclusive());
    EXPECT_TRUE(inside->GetExclusive());
    Entities::SceneEntity* late = scene->CreateEntity("ProbeEntity", "late");
    late->SetCullingEnabled(false);
    EXPECT_TRUE(late->GetExclusive()) << "an entity joins with the scene's flag";
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"inside", "late"}));

    Scenes().Unload("cut");
    EXPECT_EQ(Drawn(), std::vector<std::string>{"outside"}) << "one request up, one down";
}

TEST_F(SceneTest, SetActiveCameraHandsTheNamedModeOrNoneToTheCameraManager)
{
    Scene* scene = Scenes().CreateEmptyScene("level");
    Cam::ICameraMode* wide = scene->CreateCamera("FixedCameraMode", "wide");
    Cam::ICameraMode* close = scene->CreateCamera("FixedCameraMode", "close");
    // A mode filed under the empty name makes the "" case below meaningful: GetCamera("") finds
    // it, yet SetActiveCamera("") must set no mode instead of looking it up.
    Cam::ICameraMode* unnamed = scene->CreateCamera("FixedCameraMode", "");
    ASSERT_EQ(scene->GetCamera(""), unnamed);

    struct Case
    {
        const char* Name;
        Cam::ICameraMode* Expected;
    };
    // An empty or unknown name clears the current mode and does not keep the old one. "WIDE" fails
    // because mode names are compared with their case, unlike class names.
    const Case cases[] = {{"wide", wide}, {"", nullptr}, {"nobody", nullptr}, {"WIDE", nullptr}};
    for (const Case& test : cases)
    {
        // Each case starts from "close", which is not an expected result of any of them, so a
        // SetActiveCamera that did nothing would be caught.
        Cameras().SetMode(close, 0.0f, false, 1.0f, Scene::DoneDelegate());
        scene->SetActiveCamera(test.Name, 0.0f, false, 1.0f, Scene::DoneDelegate());
        EXPECT_EQ(Cameras().GetCurrentMode(), test.Expected) << "'" << test.Name << "'";
    }

    // A blend goes through with its time, and its delegate runs once it is over.
    struct Counter
    {
        void Hit() { ++Hits; }
        int Hits = 0;
    } counter;
    scene->SetActiveCamera("close", 0.0f, false, 1.0f, Scene::DoneDelegate());
    // The blend lasts 100 ms. The first update brings it to 60, so the delegate has not run; the
    // second brings it to 120, past the end, so it runs once and the pending mode becomes the
    // current one.
    scene->SetActiveCamera("wide", 100.0f, false, 1.0f, Scene::DoneDelegate(&counter, &Counter::Hit));
    EXPECT_EQ(Cameras().GetPendingMode(), wide);
    Cameras().Update(60.0f);
    EXPECT_EQ(counter.Hits, 0);
    Cameras().Update(60.0f);
    EXPECT_EQ(counter.Hits, 1);
    EXPECT_EQ(Cameras().GetCurrentMode(), wide);
}

TEST_F(SceneTest, WithoutACameraManagerSetActiveCameraOnlyWarns)
{
    // The camera manager is taken away before the scene is created, so the scene at no time exists
    // with one in place.
    Scenes().SetCameraManager(nullptr);
    Scene* scene = Scenes().CreateEmptyScene("menu");
    scene->CreateCamera("FixedCameraMode", "title");
    // Capture starts after the setup because the text is compared whole: one more logged line
    // would fail the test.
    TestSupport::LogCapture log;
    scene->SetActiveCamera("title", 0.0f, false, 1.0f, Scene::DoneDelegate());
    EXPECT_EQ(log.Text(), "WARNING> Scene 'menu' has no camera manager: camera 'title' not set\n");
    // The rig keeps its own pointer to the camera manager, so it can still be asked here although
    // the scenes manager has let go of it.
    EXPECT_EQ(Cameras().GetCurrentMode(), nullptr);
    // Unloading must also cope with the absent manager, since the scene still owns a mode that
    // would otherwise be taken off it.
    Scenes().Unload("menu");
}

// Each case brings the camera manager into one state through activations, then unloads "level"
// while "menu" stays. A manager using a level's mode as current or pending must drop it; one
// showing the menu's mode must be left alone.
TEST_F(SceneTest, ClearingTakesTheCameraManagerOffTheScenesModesOnly)
{
    struct Activation
    {
        const char* Scene;
        const char* Mode;
        float BlendMs;
    };
    struct Case
    {
        const char* Label;
        std::vector<Activation> Activations;
        // The menu's mode the manager shows once the level is gone, or none.
        const char* Current;
    };
    // In the third case the current mode belongs to the surviving menu, yet none is expected: the
    // clearing drops the whole blend, not just its target. In the last case "wide" was replaced at
    // once by "title", so the unload has nothing to take off.
    const Case cases[] = {
        {"the level's mode shown", {{"level", "wide", 0.0f}}, nullptr},
        {"blending between the level's modes",
         {{"level", "wide", 0.0f}, {"level", "close", 500.0f}},
         nullptr},
        {"blending from the menu to the level",
         {{"menu", "title", 0.0f}, {"level", "close", 500.0f}},
         nullptr},
        {"the menu's mode shown", {{"level", "wide", 0.0f}, {"menu", "title", 0.0f}}, "title"},
    };
    for (const Case& test : cases)
    {
        Scene* level = Scenes().CreateEmptyScene("level");
        level->CreateCamera("FixedCameraMode", "wide");
        level->CreateCamera("FixedCameraMode", "close");
        Scene* menu = Scenes().CreateEmptyScene("menu");
        menu->CreateCamera("FixedCameraMode", "title");
        for (const Activation& activation : test.Activations)
            Scenes()
                .GetScene(activation.Scene)
                ->SetActiveCamera(activation.Mode, activation.BlendMs, false, 1.0f, Scene::DoneDelegate());

        Scenes().Unload("level");
        EXPECT_EQ(Cameras().GetCurrentMode(), test.Current ? menu->GetCamera(test.Current) : nullptr)
            << test.Label;
        EXPECT_EQ(Cameras().GetPendingMode(), nullptr) << test.Label;
        // An update after the unload makes the manager work with whatever it holds, so a mode of
        // the gone level that was still referenced would be used here.
        Cameras().Update(20.0f);
        // Clearing removes the menu, whose mode may still be shown, and frees both scene names for
        // the next case, which creates them again.
        Scenes().Clear();
        EXPECT_EQ(Cameras().GetCurrentMode(), nullptr) << test.Label;
    }
}

// Clearing cuts the blend short, which runs the delegate, which adds modes to the very scene being
// cleared. The clearing has to take in modes that arrive while it runs.
TEST_F(SceneTest, ModesMadeWhileTheSceneClearsGoWithIt)
{
    Scene* scene = Scenes().CreateEmptyScene("level");
    scene->CreateCamera("FixedCameraMode", "wide");
    scene->CreateCamera("FixedCameraMode", "close");
    // What a script does from the blend's delegate, which the clearing runs when it cuts the blend short.
    struct Script
    {
        void OnDone()
        {
            // One new name and one the scene has already used, so that both ways of adding a mode
            // are tried during the clearing.
            ++Runs;
            Target->CreateCamera("FixedCameraMode", "late");
            Target->CreateCamera("FixedCameraMode", "close");
        }
        Scene* Target;
        int Runs = 0;
    } script{scene};
    // A first mode without a blend gives the second call something to blend from; the 500 ms blend
    // is then still pending at the unload, as no update runs.
    scene->SetActiveCamera("wide", 0.0f, false, 1.0f, Scene::DoneDelegate());
    scene->SetActiveCamera("close", 500.0f, false, 1.0f, Scene::DoneDelegate(&script, &Script::OnDone));

    Scenes().Unload("level");
    // The delegate runs exactly once even though the blend never reached its end.
    EXPECT_EQ(script.Runs, 1);
    EXPECT_EQ(Cameras().GetCurrentMode(), nullptr);
    EXPECT_EQ(Cameras().GetPendingMode(), nullptr);
}

TEST_F(SceneTest, DumpLogsTheEntitiesInNameOrder)
{
    Scene* scene = Scenes().CreateEmptyScene("room");
    // The door is made before the bed but expected after it, so creation order cannot pass for
    // name order. The ids are read at run time because the manager hands them out.
    const System::EntityId door = scene->CreateEntity("SceneEntity", "door")->GetId();
    const System::EntityId bed = scene->CreateEntity("SceneEntity", "bed")->GetId();
    TestSupport::LogCapture log;
    scene->Dump();
    EXPECT_EQ(log.Text(), "bed " + std::to_string(bed) + "\ndoor " + std::to_string(door) + "\n");
}

TEST_F(SceneTest, DuplicateNamesAndObjectsOfOtherClassesLeaveNothingAfterTheUnload)
{
    // The object of a foreign class comes first, so everything found later shows that loading went
    // on past it. CameraManager::Inst must give a new object here: WriteSceneFile destroys it,
    // while the rig's own manager is still used below.
    m_Rig.WriteSceneFile(
        "SCENES/crowd.xml",
        {Cam::CameraManager::Inst(), NewEntity("twin", Math::Vec3(100, 0, 0)),
         NewEntity("twin", Math::Vec3(200, 0, 0)), NewMode("cam", Math::Vec3::Zero, Math::Vec3::Zero),
         NewMode("cam", Math::Vec3(0, 0, 500), Math::Vec3::Zero), NewEntity("after", Math::Vec3::Zero)});
    TestSupport::LogCapture log;
    Scene* scene = Scenes().Load("SCENES/crowd.xml", "crowd");
    EXPECT_TRUE(
        log.Contains("ERROR> Scene file 'SCENES/crowd.xml': an object of class 'CameraManager' is neither "
                     "a camera mode nor a scene entity: destroyed\n"))
        << log.Text();
    EXPECT_EQ(
        log.Count("WARNING> Scene 'crowd': an entity named 'twin' exists: the new one is not reachable by "
                  "name\n"),
        1);
    EXPECT_EQ(
        log.Count("WARNING> Scene 'crowd': a camera named 'cam' exists: the new one is not reachable by "
                  "name\n"),
        1);
    ASSERT_NE(scene->GetSceneEntity("twin"), nullptr);
    EXPECT_EQ(scene->GetSceneEntity("twin")->GetPosition(), Math::Vec3(1.0f, 0.0f, 0.0f))
        << "the first keeps it";
    EXPECT_EQ(scene->GetCamera("cam")->GetPosition(), Math::Vec3::Zero);
    EXPECT_NE(scene->GetSceneEntity("after"), nullptr) << "the file goes on after the stranger";
    // Both twins are counted although one cannot be found by name: two twins, "after" and the
    // rig's camera make four. Camera modes are not entities and do not count.
    EXPECT_EQ(Entities().CountEntities(), 4u) << "the camera and three entities";

    log.Clear();
    EXPECT_EQ(scene->CreateEntity("FixedCameraMode", "odd"), nullptr);
    EXPECT_EQ(scene->CreateCamera("SceneEntity", "odd"), nullptr);
    EXPECT_EQ(log.Text(),
              "ERROR> CreateEntity: 'FixedCameraMode' makes an object of class 'FixedCameraMode', not a "
              "scene entity: destroyed\n"
              "ERROR> CreateCamera: 'SceneEntity' makes an object of class 'SceneEntity', not a camera "
              "mode: destroyed\n");
    EXPECT_EQ(Entities().CountEntities(), 4u);

    // Unlike a refused object, a duplicate is still returned to the caller. The returned pointer
    // is the way to reach it, as the name goes on giving the first one.
    Entities::SceneEntity* twin = scene->CreateEntity("SceneEntity", "twin");
    Cam::ICameraMode* shown = scene->CreateCamera("FixedCameraMode", "cam");
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(scene->GetSceneEntity("twin"), twin);
    EXPECT_NE(scene->GetCamera("cam"), shown);
    // Set directly on the manager, because SetActiveCamera("cam") would pick the first mode of
    // that name and not the one kept aside.
    Cameras().SetMode(shown, 0.0f, false, 1.0f, Scene::DoneDelegate());

    Scenes().Unload("crowd");
    // Just the rig's camera is left, so the unload reached the entities filed by name and the
    // duplicates alike.
    EXPECT_EQ(Entities().CountEntities(), 1u) << "the entities kept aside went too";
    EXPECT_EQ(Cameras().GetCurrentMode(), nullptr) << "the mode kept aside was taken off the manager";
}

TEST_F(SceneTest, AnEntityReleasedElsewhereIsNoLongerFound)
{
    Scene* scene = Scenes().CreateEmptyScene("sparks");
    const System::EntityId id = scene->CreateEntity("SceneEntity", "spark")->GetId();
    // The entity goes through the entities manager, behind the scene's back. The scene must then
    // answer null for its name and not return a pointer to a destroyed entity.
    Entities().Release(id, true);
    Entities().Flush();
    EXPECT_EQ(scene->GetSceneEntity("spark"), nullptr);
    // Setting the flag and unloading both deal with the scene's entities, so they must pass over
    // the one that is already gone. The final count of one is the rig's camera.
    scene->SetExclusive(true);
    Scenes().Unload("sparks");
    EXPECT_EQ(Entities().CountEntities(), 1u);
}

} // namespace
