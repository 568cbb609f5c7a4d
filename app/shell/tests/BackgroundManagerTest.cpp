/*
 * Tests how BackgroundManager turns a named background into live scene entities, using small scene
 * files written into the rig's data. SetUp maps names to those files; a test then selects a name
 * with SetBackground and compares the manager's own id-to-transform map, the captured log and the
 * EntitiesManager singleton. The manager's map is read straight after SetBackground, while the
 * tests call Flush before they look entities up in the singleton.
 */
#include "CF/ClassFactory.h"
#include "CF/XMLSerializer.h"
#include "Effects/EffectManager.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/LightController.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Vorn::BackgroundManager;

// The transform is four rows of three numbers, and x opens the last row, so it reads back as
// element (3, 0). Entity("rock", 3.0f) ends in "3.000000,0,0".
std::string Entity(const char* name, float x)
{
    return std::string("<Class classname=\"SceneEntity\"><Name>") + name +
           "</Name><Transform>(1,0,0,0,1,0,0,0,1," + std::to_string(x) + ",0,0)</Transform></Class>";
}

class BackgroundManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // odd.xml names this class, so it is registered before any scene is loaded.
        Vorn::GlobalInfo::RegClass();
        m_Rig.Data().Write("scenes/mountains.xml", "<Scene><Class classname=\"Camera\"/>" +
                                                       Entity("hill", 1.0f) + Entity("tree", 2.0f) +
                                                       Entity("rock", 3.0f) + "</Scene>");
        m_Rig.Data().Write("scenes/ice.xml", "<Scene>" + Entity("floe", 4.0f) + "</Scene>");
        // The GlobalInfo comes first and the camera last, so the single scene entity is surrounded
        // by objects that must not become background entities.
        m_Rig.Data().Write("scenes/odd.xml", "<Scene><Class classname=\"GlobalInfo\"/>" +
                                                 Entity("only", 5.0f) +
                                                 "<Class classname=\"Camera\"/></Scene>");
        // The order counts: "mountains" is added first, which makes it the background an empty
        // name selects.
        m_Backgrounds.AddMapping("mountains", "scenes/mountains.xml", -1);
        m_Backgrounds.AddMapping("ice", "scenes/ice.xml", -1);
        m_Backgrounds.AddMapping("odd", "scenes/odd.xml", -1);
        // No file is written at this path, so the mapping is found but opening its scene fails.
        m_Backgrounds.AddMapping("lost", "scenes/lost.xml", -1);
    }

    // Gives the ids in the map's own iteration order; the tests compare them with ascending lists.
    std::vector<System::EntityId> Loaded() const
    {
        std::vector<System::EntityId> ids;
        for (const auto& entry : m_Backgrounds.GetLoadedEntities())
            ids.push_back(entry.first);
        return ids;
    }
    Entities::EntitiesManager& Entities() { return Entities::EntitiesManager::Inst(); }

    // Members are destroyed in reverse order, so the manager is gone before the rig it was used
    // with.
    ShellTest::ShellRig m_Rig;
    BackgroundManager m_Backgrounds;
    TestSupport::LogCapture m_Log;
};

TEST_F(BackgroundManagerTest, TheCameraGoesAndTheOthersTakeIdsFrom1000)
{
    EXPECT_EQ(m_Backgrounds.GetName(), "Background");
    EXPECT_EQ(m_Backgrounds.GetServices().Background, &m_Backgrounds);
    m_Backgrounds.SetBackground("mountains");
    EXPECT_EQ(m_Backgrounds.GetCurrentBackground(), "mountains");
    // The camera is the first object in the file, yet "hill" gets 1000: a skipped object uses up
    // no id.
    EXPECT_EQ(Loaded(), (std::vector<System::EntityId>{1000, 1001, 1002}));
    EXPECT_EQ(m_Backgrounds.GetLoadedEntities().at(1002)(3, 0), 3.0f) << "with the transform as loaded";
    EXPECT_TRUE(m_Log.Contains("DEBUG> Registering background entity 1000\n")) << m_Log.Text();
    Entities().Flush();
    EXPECT_TRUE(Entities().Exists(1000));
    EXPECT_TRUE(Entities().Exists(1002));
    EXPECT_EQ(Entities().GetFirstCamera(), nullptr) << "a background never brings a camera";

    // Selecting the current background again must not reload it, so the count of registration
    // lines stays at one.
    m_Backgrounds.SetBackground("mountains");
    EXPECT_EQ(m_Log.Count("DEBUG> Registering background entity 1000\n"), 1) << "loaded once";
}

TEST_F(BackgroundManagerTest, ChangingBackgroundsReleasesTheOldEntities)
{
    m_Backgrounds.SetBackground("");
    EXPECT_EQ(m_Backgrounds.GetCurrentBackground(), "mountains") << "an empty name is the first one added";
    Entities().Flush();
    m_Backgrounds.SetBackground("ice");
    EXPECT_TRUE(m_Log.Contains("Releasing background entity 1000\nReleasing background entity 1001\n"
                               "Releasing background entity 1002\n"))
        << m_Log.Text();
    // "floe" can take 1000, the id "hill" had, because the old entities are released before the
    // new ones are numbered.
    EXPECT_EQ(Loaded(), std::vector<System::EntityId>{1000}) << "ids start again at 1000";
    Entities().Flush();
    EXPECT_EQ(Entities().CountEntities(), 1u);

    // A name without a mapping still releases the current background, and the current name becomes
    // empty.
    m_Backgrounds.SetBackground("unknown");
    EXPECT_EQ(m_Backgrounds.GetCurrentBackground(), "");
    EXPECT_TRUE(Loaded().empty());
    Entities().Flush();
    EXPECT_EQ(Entities().CountEntities(), 0u);

    // Without this the release lines from the changes above would still be in the log and fail the
    // check below.
    m_Log.Clear();
    m_Backgrounds.ReleaseBackground();
    EXPECT_FALSE(m_Log.Contains("Releasing")) << "nothing loaded: only the name is cleared";
}

TEST_F(BackgroundManagerTest, AMissingSceneLeavesNoBackground)
{
    m_Backgrounds.SetBackground("lost");
    EXPECT_TRUE(m_Log.Contains("ERROR> Could not open background 'scenes/lost.xml'...\n")) << m_Log.Text();
    EXPECT_EQ(m_Backgrounds.GetCurrentBackground(), "");
    // Called directly with a path, the load needs no mapping and reports the failure through its
    // result.
    EXPECT_FALSE(m_Backgrounds.LoadBackground("scenes/none.xml"));
}

TEST_F(BackgroundManagerTest, AnObjectThatIsNoSceneEntityIsDropped)
{
    m_Backgrounds.SetBackground("odd");
    EXPECT_TRUE(m_Log.Contains("WARNING> Background 'scenes/odd.xml' holds an object of class"))
        << m_Log.Text();
    // The dropped object neither fails the load nor takes an id.
    EXPECT_EQ(Loaded(), std::vector<System::EntityId>{1000});
    EXPECT_EQ(m_Backgrounds.GetCurrentBackground(), "odd");
}

TEST_F(BackgroundManagerTest, AFourCharacterEffectPlaysForGoodAtThatTagOfTheMainActor)
{
    Entities::LoadStatics_Effects();
    Effects::EffectManager::CreateInst();
    m_Rig.Data().Write("effects/smoke.emt", "<Scene><Class classname=\"EmitterDescription\"/></Scene>");
    // Holds the closing Class tag too, so each use below only opens the element and gives its
    // name.
    const std::string effect = "<Effect>effects/smoke.emt</Effect></Class>";
    m_Rig.Data().Write("scenes/fire.xml", "<Scene><Class classname=\"Actor\"><Name>hero</Name></Class>"
                                          "<Class classname=\"EffectActor\"><Name>smok</Name>" +
                                              effect + "<Class classname=\"EffectActor\"><Name>smoke</Name>" +
                                              effect + "</Scene>");
    // An effect actor is an actor: first in its file, it is the main actor and is attached to nothing.
    m_Rig.Data().Write("scenes/alone.xml",
                       "<Scene><Class classname=\"EffectActor\"><Name>glow</Name>" + effect + "</Scene>");
    m_Backgrounds.AddMapping("fire", "scenes/fire.xml", -1);
    m_Backgrounds.AddMapping("alone", "scenes/alone.xml", -1);
    // The cast is unchecked: pass only ids of effect actors. In "fire", 1000 is a plain Actor.
    const auto effectActor = [this](System::EntityId id)
    { return static_cast<Entities::EffectActor*>(Entities().QueryEntity(id)); };

    m_Backgrounds.SetBackground("fire");
    Entities().Flush();
    auto* hero = static_cast<Entities::Actor*>(Entities().QueryEntity(1000));
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->IsEntityAttached(1001)) << m_Log.Text();
    // The tag is the entity's name in capitals: "smok" becomes SMOK.
    EXPECT_EQ(hero->GetAttachEntityData(1001)->m_Tag, System::FourCC("SMOK"));
    EXPECT_EQ(hero->GetAttachEntityData(1001)->m_AttachedTag, Entities::Actor::RootTag);
    EXPECT_FALSE(hero->IsEntityAttached(1002)) << "a name of five characters";
    EXPECT_FALSE(effectActor(1001)->GetInstance()->GetAutoStop());
    // "smoke" is too long to be a tag, so its effect keeps its automatic stop.
    EXPECT_TRUE(effectActor(1002)->GetInstance()->GetAutoStop());

    m_Backgrounds.SetBackground("alone");
    Entities().Flush();
    ASSERT_NE(effectActor(1000), nullptr);
    EXPECT_FALSE(effectActor(1000)->IsEntityAttached(1000));
    // The four-character name "glow" is enough to turn the automatic stop off, even with no actor
    // to attach to.
    EXPECT_FALSE(effectActor(1000)->GetInstance()->GetAutoStop());
}

TEST_F(BackgroundManagerTest, AFileWithoutObjectsIsABackgroundWithoutEntities)
{
    // Unlike a missing file, an empty scene counts as loaded, so the name is kept.
    m_Rig.Data().Write("scenes/empty.xml", "<Scene/>");
    m_Backgrounds.AddMapping("empty", "scenes/empty.xml", -1);
    m_Backgrounds.SetBackground("empty");
    EXPECT_EQ(m_Backgrounds.GetCurrentBackground(), "empty");
    EXPECT_TRUE(Loaded().empty());
}

TEST_F(BackgroundManagerTest, GameControllersOfTheSceneGetTheBackgroundsServices)
{
    Vorn::GameController::RegClass();
    Vorn::LightController::RegClass();
    // Built after both classes are registered, so that the table covers them.
    CF::ClassFactory::Inst().BuildInheritanceTable();
    // A scene entity carrying a light controller, written as a scene file.
    auto* lamp = static_cast<Entities::SceneEntity*>(Entities::SceneEntity::Inst());
    lamp->SetName("lamp");
    lamp->AddController(static_cast<Entities::IController*>(Vorn::LightController::Inst()), false);
    std::vector<char> buffer(1 << 16);
    System::MemoryStream out(buffer.data(), buffer.size(), false);
    // The lengths count the newline but not the terminating zero: 8 here and 9 for the closing
    // tag.
    out.Write("<Scene>\n", 8);
    {
        // The inner scope destroys the serializer before the closing tag is written to the same
        // stream.
        CF::XMLSerializer serializer(out);
        serializer.Open(lamp, nullptr);
        lamp->Serialize(&serializer, nullptr);
        serializer.Close(lamp);
    }
    out.Write("</Scene>\n", 9);
    lamp->Destruct(true);
    // Only the bytes up to the stream position are copied, which leaves out the unused rest of the
    // 65536-byte buffer.
    m_Rig.Data().Write("scenes/lit.xml", std::string(buffer.data(), static_cast<size_t>(out.Tell())));
    m_Backgrounds.AddMapping("lit", "scenes/lit.xml", -1);

    m_Backgrounds.SetBackground("lit");
    Entities().Flush();
    const Entities::SceneEntity* loaded = Entities().QueryEntity(1000);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetControllerArray().GetElements().size(), 1u);
    const auto* controller =
        dynamic_cast<const Vorn::GameController*>(loaded->GetControllerArray().GetElements()[0]);
    ASSERT_NE(controller, nullptr);
    // Compares addresses: the controller must point at the manager's own services, not at a copy.
    EXPECT_EQ(controller->GetServices(), &m_Backgrounds.GetServices());
}

} // namespace
