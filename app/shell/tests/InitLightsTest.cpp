// The worlds' light setups and backgrounds as start-up maps them: the enumerations, the setup applied at
// once, the background manager's services and camera mode, and the scene each world name loads.
#include "CF/XMLSerializer.h"
#include "Cam/CameraManager.h"
#include "Cam/RotCameraMode.h"
#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "System/EnumsManager.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/Light.h"
#include "Vorn/LightsManager.h"
#include "Vorn/MyApp.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using EnumEntries = std::vector<std::pair<int, std::string>>;

// An id that is not registered gives an empty list, so the caller's comparison with the expected
// entries fails instead of a null being followed. A wrong name is reported too, but the entries
// are still returned and compared.
EnumEntries EntriesOf(std::uint32_t enumId, const char* name)
{
    const System::EnumDesc* described = System::EnumsManager::Inst().GetEnum(enumId);
    if (!described)
        return {};
    EXPECT_EQ(described->GetName(), name);
    return {described->GetEntries().begin(), described->GetEntries().end()};
}

// A light file of one directional main light in the diffuse colour.
std::string MainLightFile(const Math::Color& diffus)
{
    // The light serves only as the source of the text. It has to live until the serializer has
    // closed it, and Destruct then ends it.
    auto* light = static_cast<Vorn::Light*>(Vorn::Light::Inst());
    light->SetIsMainLight(true);
    light->SetDiffus(diffus);
    // The stream writes straight into these 65536 bytes, so the vector must outlive it and a
    // longer light text would not fit. The unused rest stays zero and is cut off by taking only
    // the first Tell() bytes.
    std::vector<char> bytes(1 << 16);
    System::MemoryStream stream(bytes.data(), bytes.size(), false);
    CF::XMLSerializer serializer(stream);
    serializer.Open(light, nullptr);
    light->Serialize(&serializer, nullptr);
    // The length is read after Close, so whatever closing the object writes is counted in the
    // text.
    serializer.Close(light);
    light->Destruct(true);
    return "<Light>\n\n" + std::string(bytes.data(), stream.Tell()) + "</Light>\n\n";
}

// The name goes into the XML unescaped, so it must not contain characters such as < or &.
std::string SceneOf(const char* entityName)
{
    return std::string("<Scene><Class classname=\"SceneEntity\"><Name>") + entityName +
           "</Name></Class></Scene>";
}

class InitLightsTest : public testing::Test
{
protected:
    // The rig is a member and so is built before this runs. The classes are registered ahead of
    // the test bodies, which create a light and a camera manager through Inst.
    void SetUp() override
    {
        Vorn::Light::RegClass();
        Cam::RotCameraMode::RegClass();
        Cam::CameraManager::RegClass();
    }

    MyApp::Globals& Globals() { return m_Rig.App().GetGlobals(); }
    // Looks the slot up again on each call, so a test sees the setup applied last. None of the
    // pointers on the way is checked, so the display manager, its main list and the list's current
    // lights must exist.
    const New3D::LightSlot& MainListLights() const
    {
        return *New3D::DX8DisplayManager::Inst()->GetMainDisplayList()->GetCurrentLights();
    }

    ShellTest::ShellRig m_Rig;
};

TEST_F(InitLightsTest, TheWorldsSetupsAreAnEnumerationAndTheMountainsOneIsAppliedAtOnce)
{
    // Both files have to exist before InitLights, which applies the default setup at once. Green
    // for the mountains and blue for space let the colour alone tell which file was read.
    m_Rig.Data().Write("data/lights/default.light", MainLightFile(Math::Color(0, 1, 0, 1)));
    m_Rig.Data().Write("data/lights/space.light", MainLightFile(Math::Color(0, 0, 1, 1)));
    MyApp::InitLights();
    Vorn::LightsManager* lights = Globals().LightsManager;
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->GetName(), "Light");
    EXPECT_EQ(lights->GetDefaultName(), "mountains");
    EXPECT_EQ(lights->GetCurrentSetup(), "mountains");
    ASSERT_EQ(MainListLights().Count, 1u);
    // The colour is packed as alpha, red, green, blue: (0, 1, 0, 1) becomes FF 00 FF 00.
    EXPECT_EQ(MainListLights().Lights[0].Diffuse, 0xFF00FF00u);

    // By value: the ids follow the order of addition.
    const EnumEntries expected = {
        {0, "mountains"}, {1, "space"}, {2, "ice"}, {3, "planets"}, {4, "cutscene"}};
    EXPECT_EQ(EntriesOf(0x0D516167, "Light"), expected);

    // The mountains are the one world whose file is not named after it. The last three files are
    // never written here, so only their mapping is checked, not their loading.
    const struct
    {
        const char* world;
        const char* file;
    } files[] = {{"mountains", "data/lights/default.light"},
                 {"space", "data/lights/space.light"},
                 {"ice", "data/lights/ice.light"},
                 {"planets", "data/lights/planets.light"},
                 {"cutscene", "data/lights/cutscene.light"}};
    for (const auto& entry : files)
    {
        SCOPED_TRACE(entry.world);
        const Vorn::FileMapping::Entry* found = lights->FindEntry(entry.world);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->File, entry.file);
    }
    // Changing the setup replaces the light in the list instead of adding to it: the count stays 1
    // and the colour turns from green to blue.
    lights->SetLights("space");
    ASSERT_EQ(MainListLights().Count, 1u);
    EXPECT_EQ(MainListLights().Lights[0].Diffuse, 0xFF0000FFu);
}

// No light file is written, so the default setup cannot be opened. The manager must exist all the
// same, with an empty current setup, because InitBackgrounds runs after it.
TEST_F(InitLightsTest, AMissingDefaultSetupLeavesNoLightsAndStartUpGoesOn)
{
    TestSupport::LogCapture log;
    MyApp::InitLights();
    MyApp::InitBackgrounds();
    ASSERT_NE(Globals().LightsManager, nullptr);
    EXPECT_TRUE(Globals().LightsManager->GetLights().empty());
    EXPECT_EQ(Globals().LightsManager->GetCurrentSetup(), "");
    EXPECT_EQ(MainListLights().Count, 0u);
    // The count is taken after both calls, so exactly one means that InitBackgrounds does not try
    // the missing file a second time.
    EXPECT_EQ(log.Count("WARNING> Could not open Light file 'data/lights/default.light'...\n"), 1);
    EXPECT_NE(Globals().BackgroundManager, nullptr);
}

TEST_F(InitLightsTest, TheBackgroundsKnowTheLightsAndCamerasAndLoadNothingYet)
{
    auto* cameras = static_cast<Cam::CameraManager*>(Cam::CameraManager::Inst());
    Globals().CameraManager = cameras; // the globals release it
    // The lights come before the backgrounds because the background manager's services must hold
    // this very LightsManager. The camera manager has to be in the globals by then for the same
    // reason.
    MyApp::InitLights();
    MyApp::InitBackgrounds();
    Vorn::BackgroundManager* backgrounds = Globals().BackgroundManager;
    ASSERT_NE(backgrounds, nullptr);
    EXPECT_EQ(backgrounds->GetName(), "Background");
    EXPECT_EQ(backgrounds->GetDefaultName(), "mountains");
    EXPECT_EQ(backgrounds->GetServices().Lights, Globals().LightsManager);
    EXPECT_EQ(backgrounds->GetServices().Cameras, cameras);
    // The default name is known at this point, but nothing is current or loaded until
    // SetBackground is called.
    EXPECT_EQ(backgrounds->GetCurrentBackground(), "");
    EXPECT_TRUE(backgrounds->GetLoadedEntities().empty());

    // Only three of the five light worlds have a background; planets and cutscene have none.
    const EnumEntries expected = {{0, "mountains"}, {1, "space"}, {2, "ice"}};
    EXPECT_EQ(EntriesOf(0x0F516165, "Background"), expected);

    // The cast gives null for a mode of another type, and the assertion then stops the test before
    // the table below reads from it.
    auto* mode = dynamic_cast<Cam::RotCameraMode*>(backgrounds->GetCameraMode());
    ASSERT_NE(mode, nullptr);
    // The values are read once, while the table is built. They are compared exactly, without a
    // tolerance, so the mode must hold the same float constants as written here.
    const struct
    {
        const char* label;
        Math::Vec3 value, expected;
    } vectors[] = {
        {"Position", mode->GetPosition(), {0, 0, 0}},
        {"Lookat", mode->GetLookat(), {0, 0, 0}},
        {"LookatPhase", mode->GetLookatPhase(), {0, 0, 0}},
        {"LookatAmplitude", mode->GetLookatAmplitude(), {0, 0, 0}},
        {"PositionAmplitude", mode->GetPositionAmplitude(), {150, 30, 150}},
        {"PositionPhase", mode->GetPositionPhase(), {0.00005f, 0, 0.00005f}},
    };
    for (const auto& entry : vectors)
    {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(entry.value.x, entry.expected.x);
        EXPECT_EQ(entry.value.y, entry.expected.y);
        EXPECT_EQ(entry.value.z, entry.expected.z);
    }
}

// Each scene holds one entity with a name of its own, so the entity found tells which file was
// loaded. The folders do not follow the world names: the mountains are in falls and space is in
// espace.
TEST_F(InitLightsTest, EachWorldNameLoadsItsScene)
{
    m_Rig.Data().Write("data/environement/falls/falls.scn", SceneOf("falls"));
    m_Rig.Data().Write("data/environement/espace/space.scn", SceneOf("stars"));
    m_Rig.Data().Write("data/environement/ice/ice.scn", SceneOf("floe"));
    MyApp::InitLights();
    MyApp::InitBackgrounds();
    Vorn::BackgroundManager* backgrounds = Globals().BackgroundManager;
    ASSERT_NE(backgrounds, nullptr);
    // The empty name comes last on purpose: ice is current by then, so ending up with mountains
    // proves that an empty name selects the default and does not keep the present background.
    const struct
    {
        const char* name;
        const char* current;
        const char* entity;
    } cases[] = {
        {"space", "space", "stars"},
        {"ice", "ice", "floe"},
        {"", "mountains", "falls"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.current);
        backgrounds->SetBackground(entry.name);
        Entities::EntitiesManager::Inst().Flush();
        EXPECT_EQ(backgrounds->GetCurrentBackground(), entry.current);
        // One entity on every pass also shows that the previous world's entity has left the list;
        // otherwise the second pass would find two.
        ASSERT_EQ(backgrounds->GetLoadedEntities().size(), 1u);
        // The key of the loaded entities is the id under which the entities manager knows them.
        const auto* entity = dynamic_cast<Entities::SceneEntity*>(
            Entities::EntitiesManager::Inst().QueryEntity(backgrounds->GetLoadedEntities().begin()->first));
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetName(), entry.entity);
    }
}

} // namespace
