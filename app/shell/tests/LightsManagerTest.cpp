/*
 * Checks how LightsManager loads, sorts, applies and saves lights. Most tests describe lights as
 * LightSpec values, which MakeLight turns into real lights and LightFile into the XML of a light
 * file. The fixture writes that file to the rig's data folder and lets the manager load it, so the
 * tests run through the true file format. Results are then read from the gathered LightSet, from
 * the main display list, from the log, or from the saved file. Paths that begin with "@" lead to a
 * writable scratch folder; the others lie in the game data, which is mounted read-only.
 */
#include "CF/XMLSerializer.h"
#include "Entities/SceneEntity.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "System/FileAccessor.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/Light.h"
#include "Vorn/LightsManager.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Vorn::LightsManager;

// One light of a test setup.
struct LightSpec
{
    bool main = false;
    bool rim = false;
    bool ambient = false;
    // With the angle below and the depth of 0 that MakeLight sets, a light left at its defaults is
    // directional and shines straight down.
    bool directional = true;
    Math::Color diffus{1, 1, 1, 1};
    Math::Color ambientColor{1, 1, 1, 1};
    Math::Vec3 position{0, 0, 0};
    float angle = -1.5707964f;
};

LightSpec Main(float angle = -1.5707964f)
{
    LightSpec spec;
    spec.main = true;
    spec.angle = angle;
    return spec;
}
// A light without a role: neither main, rim nor ambient. It is positional unless told otherwise.
LightSpec Ordinary(const Math::Vec3& position, bool directional = false)
{
    LightSpec spec;
    spec.position = position;
    spec.directional = directional;
    return spec;
}
LightSpec Ambient(const Math::Color& color)
{
    LightSpec spec;
    spec.ambient = true;
    spec.ambientColor = color;
    return spec;
}
LightSpec Rim(bool directional, const Math::Vec3& position)
{
    LightSpec spec;
    spec.rim = true;
    spec.directional = directional;
    spec.position = position;
    // Blue, unlike the white of the other lights, so that the rim's packed colour can be told from
    // theirs.
    spec.diffus = Math::Color(0, 0, 1, 1);
    return spec;
}

// Adds a second role to a light, for the cases that show which role wins. The spec is taken by
// value, so the caller's stays as it was.
LightSpec AlsoMain(LightSpec spec)
{
    spec.main = true;
    return spec;
}
LightSpec AlsoAmbient(LightSpec spec, const Math::Color& color)
{
    spec.ambient = true;
    spec.ambientColor = color;
    return spec;
}

// Makes a real light that the caller must destroy; LightFile does so for the lights it is given.
Vorn::Light* MakeLight(const LightSpec& spec)
{
    auto* light = static_cast<Vorn::Light*>(Vorn::Light::Inst());
    light->SetIsMainLight(spec.main);
    light->SetIsRimLight(spec.rim);
    light->SetIsAmbient(spec.ambient);
    light->SetIsDirectional(spec.directional);
    light->SetDiffus(spec.diffus);
    light->SetAmbient(spec.ambientColor);
    light->SetAngleDirection(spec.angle);
    light->SetDepthDirection(0.0f);
    // Three different factors, so that a mix-up of their order would show in the records. The
    // specular colour is not set and keeps the class's white.
    light->SetAttenuation(Math::Vec3(1.0f, 0.5f, 0.25f));
    light->SetPosition(spec.position);
    return light;
}

// The XML text of the objects, as the class factory writes them.
std::string Serialized(const std::vector<CF::IPropContainer*>& objects)
{
    // A fixed buffer of 262144 bytes has to hold the whole text. Only the part up to the stream's
    // position is returned, so the unused rest never reaches a file or a comparison.
    std::vector<char> bytes(1 << 18);
    System::MemoryStream stream(bytes.data(), bytes.size(), false);
    CF::XMLSerializer serializer(stream);
    for (CF::IPropContainer* object : objects)
    {
        serializer.Open(object, nullptr);
        object->Serialize(&serializer, nullptr);
        serializer.Close(object);
    }
    return std::string(bytes.data(), stream.Tell());
}

// A light file of the objects, which are destroyed.
std::string LightFile(const std::vector<CF::IPropContainer*>& objects)
{
    // The frame matches what SaveLightFile is expected to write, down to the blank lines. Without
    // objects it leaves just the two tags, which is a valid file with no lights.
    const std::string text = "<Light>\n\n" + Serialized(objects) + "</Light>\n\n";
    for (CF::IPropContainer* object : objects)
        object->Destruct(true);
    return text;
}

// The vector's element type picks the overload: the specs become lights here, and the other
// overload writes and destroys them.
std::string LightFile(const std::vector<LightSpec>& specs)
{
    std::vector<CF::IPropContainer*> lights;
    for (const LightSpec& spec : specs)
        lights.push_back(MakeLight(spec));
    return LightFile(lights);
}

// Reads by the real path, past the FileAccessor and its mounts, and in binary so that line ends
// stay as written. A file that can't be opened gives an empty string.
std::string ReadNative(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class LightsManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Vorn::Light::RegClass();
        // Gives the tests somewhere to save, as the rig's game data can't be written to through
        // the accessor.
        System::FileAccessor::Inst()->Mount("@", m_User.Path(),
                                            System::FileAccessor::Read | System::FileAccessor::Write);
        m_Lights = std::make_unique<LightsManager>();
    }
    // Ends the manager while the rig and the scratch folder still stand. After a test that has
    // already reset it this does nothing.
    void TearDown() override { m_Lights.reset(); }

    void Write(const std::string& path, const std::vector<LightSpec>& specs)
    {
        m_Rig.Data().Write(path, LightFile(specs));
    }
    // The setup of the specs, loaded as the manager's lights.
    LightsManager::LightSet Gather(const std::vector<LightSpec>& specs)
    {
        // The same file is overwritten by each call, so a test may gather several setups one after
        // another.
        Write("lights/test.light", specs);
        // An EXPECT, because an ASSERT returns without a value and can't be used in a function
        // that returns one.
        EXPECT_TRUE(m_Lights->LoadLightFile("lights/test.light"));
        return m_Lights->GatherLights();
    }
    // The lights the renderer's main list holds at the moment of the call; the tests ask again
    // after each change.
    const New3D::LightSlot& MainListLights() const
    {
        return *New3D::DX8DisplayManager::Inst()->GetMainDisplayList()->GetCurrentLights();
    }
    ShellTest::ShellRig m_Rig;
    TestSupport::ScratchFolder m_User;
    std::unique_ptr<LightsManager> m_Lights;
};

// ---- what the renderer is handed

struct RecordRow
{
    // Compared with the record's Flags: in these cases 13 marks a directional light and 14 a
    // positional one.
    std::uint32_t type;
    Math::Vec3 position;
};

struct GatherCase
{
    const char* label;
    std::vector<LightSpec> setup;
    std::vector<RecordRow> records;
    // Expected value of HasMainLight, which is true only if some light is main and neither rim nor
    // ambient.
    bool shadow;
    Math::Color ambient;
    // Expected Flags of the rim record: 2 for a positional rim light, 1 for a directional one and
    // also when the setup has no rim light.
    std::uint32_t rimType;
};

TEST_F(LightsManagerTest, EachRoleReachesItsPlaceInTheRenderersShare)
{
    const Math::Color none;
    // The rows fix an order of roles: rim beats ambient, ambient beats main, and a light with none
    // of them is ordinary. Rim and ambient lights take no record. The main light takes the first,
    // then up to two ordinary ones follow in file order, so at most three records come out. A
    // directional record carries no position: the ordinary light at (2, 0, 0) is expected at (0,
    // 0, 0).
    const GatherCase cases[] = {
        {"main, rim, ambient and a positional light",
         {Main(), Rim(true, {1, 2, 3}), Ambient({0.25f, 0.5f, 0.75f, 1}), Ordinary({5, 6, 7})},
         {{13, {0, 0, 0}}, {14, {5, 6, 7}}},
         true,
         {0.25f, 0.5f, 0.75f, 1},
         1},
        {"no main light",
         {Ordinary({1, 0, 0}), Ordinary({2, 0, 0}, true)},
         {{14, {1, 0, 0}}, {13, {0, 0, 0}}},
         false,
         none,
         1},
        {"the main light comes first whatever its place",
         {Ordinary({1, 0, 0}), Main()},
         {{13, {0, 0, 0}}, {14, {1, 0, 0}}},
         true,
         none,
         1},
        {"a rim and main light is only the rim", {AlsoMain(Rim(false, {4, 4, 4}))}, {}, false, none, 2},
        {"a rim and ambient light is only the rim",
         {AlsoAmbient(Rim(false, {4, 4, 4}), {0.5f, 0.5f, 0.5f, 1})},
         {},
         false,
         none,
         2},
        {"an ambient and main light is only the ambient colour",
         {AlsoMain(Ambient({0.5f, 0.5f, 0.5f, 1}))},
         {},
         false,
         {0.5f, 0.5f, 0.5f, 1},
         1},
        {"the later ambient light wins",
         {Ambient({1, 0, 0, 1}), Ambient({0, 1, 0, 1})},
         {},
         false,
         {0, 1, 0, 1},
         1},
        {"the ambient colour is clamped", {Ambient({1.5f, -0.2f, 0.5f, 1})}, {}, false, {1, 0, 0.5f, 1}, 1},
        {"a third ordinary light is left out",
         {Main(), Ordinary({1, 0, 0}), Ordinary({2, 0, 0}), Ordinary({3, 0, 0})},
         {{13, {0, 0, 0}}, {14, {1, 0, 0}}, {14, {2, 0, 0}}},
         true,
         none,
         1},
        {"nothing", {}, {}, false, none, 1},
    };
    for (const GatherCase& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        const LightsManager::LightSet set = Gather(entry.setup);
        // Must hold before the loop, which indexes the expected records by the gathered count.
        ASSERT_EQ(set.Count, entry.records.size());
        for (unsigned i = 0; i < set.Count; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(set.Records[i].Flags, entry.records[i].type);
            EXPECT_EQ(set.Records[i].Position[0], entry.records[i].position.x);
            EXPECT_EQ(set.Records[i].Position[1], entry.records[i].position.y);
            EXPECT_EQ(set.Records[i].Position[2], entry.records[i].position.z);
        }
        EXPECT_EQ(set.HasMainLight, entry.shadow);
        EXPECT_FLOAT_EQ(set.Ambient.r, entry.ambient.r);
        EXPECT_FLOAT_EQ(set.Ambient.g, entry.ambient.g);
        EXPECT_FLOAT_EQ(set.Ambient.b, entry.ambient.b);
        EXPECT_FLOAT_EQ(set.Ambient.a, entry.ambient.a);
        EXPECT_EQ(set.Rim.Flags, entry.rimType);
    }
}

TEST_F(LightsManagerTest, RecordsCarryPackedColoursDirectionsAndAttenuation)
{
    LightSpec main = Main(0.0f);
    main.diffus = Math::Color(1.5f, -0.2f, 0.5f, 1.0f);
    const LightsManager::LightSet set = Gather({main, Ordinary({5, 6, 7}), Rim(false, {1, 2, 3})});
    ASSERT_EQ(set.Count, 2u);
    const New3D::LightData& first = set.Records[0];
    // Colours are packed as alpha, red, green, blue after clamping: 1.5 becomes FF, −0.2 becomes
    // 00, and 0.5 × 255 = 127.5 is cut to 7F.
    EXPECT_EQ(first.Diffuse, 0xFFFF007Fu);
    EXPECT_EQ(first.Ambient, 0xFFFFFFFFu);
    EXPECT_EQ(first.Specular, 0xFFFFFFFFu);
    // Angle 0 and depth 0 point along x; the shadows take the same direction.
    EXPECT_NEAR(first.Direction[0], 1.0f, 1e-6f);
    EXPECT_NEAR(first.Direction[1], 0.0f, 1e-6f);
    EXPECT_NEAR(set.ShadowDirection.x, 1.0f, 1e-6f);
    const New3D::LightData& positional = set.Records[1];
    EXPECT_EQ(positional.Attenuation[0], 1.0f);
    EXPECT_EQ(positional.Attenuation[1], 0.5f);
    EXPECT_EQ(positional.Attenuation[2], 0.25f);
    // The spec's angle points straight down, so a direction filled in by mistake would show −1
    // here.
    EXPECT_EQ(positional.Direction[1], 0.0f) << "a positional light has no direction";
    // A positional rim light: its position, its diffuse colour and 30 as its third direction component.
    EXPECT_EQ(set.Rim.Flags, 2u);
    EXPECT_EQ(set.Rim.Direction[2], 30.0f);
    EXPECT_EQ(set.Rim.Position[1], 2.0f);
    EXPECT_EQ(set.Rim.Diffuse, 0xFF0000FFu);
    // The light's own specular is white, so 0 shows that the rim record doesn't take it over.
    EXPECT_EQ(set.Rim.Specular, 0u);
}

TEST_F(LightsManagerTest, ApplyingHandsTheShareToTheMainDisplayList)
{
    // The main light stands last in the file and the ambient one first, so the checks below also
    // show the sorting: two records, main before ordinary.
    Gather({Ambient({0.25f, 0.5f, 0.75f, 1}), Ordinary({1, 0, 0}), Main()});
    m_Lights->ApplyLights();
    const New3D::LightSlot& lights = MainListLights();
    ASSERT_EQ(lights.Count, 2u);
    EXPECT_EQ(lights.Lights[0].Flags, 13u);
    EXPECT_EQ(lights.Lights[1].Flags, 14u);
    EXPECT_EQ(lights.Ambient.b, 0.75f);

    // Clearing empties both the manager's own lights and the share the display list already holds,
    // with no further ApplyLights.
    m_Lights->ClearLights();
    EXPECT_EQ(MainListLights().Count, 0u);
    EXPECT_TRUE(m_Lights->GetLights().empty());
}

TEST_F(LightsManagerTest, MoreThanTwoOrdinaryLightsAreReportedOnceWhenLoaded)
{
    // Opened before the load, because the warning is expected from loading.
    TestSupport::LogCapture log;
    Gather({Ordinary({1, 0, 0}), Ordinary({2, 0, 0}), Ordinary({3, 0, 0}), Main()});
    // Applying again and again must add no warning, or a running game would fill its log.
    for (int pass = 0; pass < 3; ++pass)
        m_Lights->ApplyLights();
    EXPECT_EQ(log.Count("WARNING> "), 1) << log.Text();
    // The main light and two of the three ordinary ones.
    EXPECT_EQ(MainListLights().Count, 3u);
    log.Clear();
    // Exactly two ordinary lights are still within the limit; the main light doesn't count towards
    // it.
    Gather({Ordinary({1, 0, 0}), Ordinary({2, 0, 0}), Main()});
    EXPECT_FALSE(log.Contains("WARNING> ")) << log.Text();
}

// ---- light files

TEST_F(LightsManagerTest, LoadingKeepsTheLightsOfTheFileInOrderAndDropsOtherObjects)
{
    const struct
    {
        const char* label;
        std::string text;
        size_t lights;
        int warnings;
    } cases[] = {
        {"two lights", LightFile({Main(), Ordinary({1, 0, 0})}), 2, 0},
        {"no light", "<Light>\n\n</Light>\n\n", 0, 0},
        {"a light and a scene entity",
         LightFile(std::vector<CF::IPropContainer*>{MakeLight(Main()), Entities::SceneEntity::Inst()}), 1, 1},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        m_Rig.Data().Write("lights/file.light", entry.text);
        TestSupport::LogCapture log;
        // One manager loads all the files in turn, so the counts also show that a load replaces
        // the earlier lights: the second file takes them from two to none. Dropping a foreign
        // object is a warning and not a failure, so the load still succeeds.
        EXPECT_TRUE(m_Lights->LoadLightFile("lights/file.light"));
        EXPECT_EQ(m_Lights->GetLights().size(), entry.lights);
        EXPECT_EQ(log.Count("WARNING> "), entry.warnings) << log.Text();
    }
    // Looks at the last case: the light that was kept is the one written before the scene entity.
    EXPECT_TRUE(m_Lights->GetLights()[0]->GetIsMainLight());
}

TEST_F(LightsManagerTest, AMissingFileLeavesNoLightsAndNoSetup)
{
    m_Lights->AddMapping("space", "lights/space.light", -1);
    Write("lights/space.light", {Main()});
    // A setup is loaded first, so that the failed load has both lights and a current name to take
    // away.
    m_Lights->SetLights("space");
    ASSERT_EQ(m_Lights->GetLights().size(), 1u);
    TestSupport::LogCapture log;

    m_Lights->LoadLightsFromFile("lights/missing.light");

    EXPECT_TRUE(m_Lights->GetLights().empty());
    EXPECT_TRUE(m_Lights->GetCurrentSetup().empty());
    EXPECT_EQ(log.Count("WARNING> Could not open Light file 'lights/missing.light'...\n"), 1) << log.Text();
    EXPECT_EQ(MainListLights().Count, 0u);
}

TEST_F(LightsManagerTest, SwitchingSetupsLoadsOnlyWhenTheNameChanges)
{
    m_Lights->AddMapping("mountains", "lights/default.light", -1);
    // Two names share one file, which lets the test tell a change of name from a change of file.
    m_Lights->AddMapping("ice", "lights/default.light", -1);
    m_Lights->AddMapping("space", "lights/space.light", -1);
    Write("lights/default.light", {Main(), Ordinary({1, 0, 0})});

    m_Lights->SetLights("mountains");
    ASSERT_EQ(m_Lights->GetLights().size(), 2u);
    EXPECT_EQ(m_Lights->GetCurrentSetup(), "mountains");
    // SetLights hands the lights to the display list itself, with no call of ApplyLights.
    EXPECT_EQ(MainListLights().Count, 2u);
    // A change made in place shows whether the file was read again.
    m_Lights->GetLights()[0]->SetDiffus(Math::Color(0, 0, 0, 1));

    m_Lights->SetLights("mountains");
    EXPECT_EQ(m_Lights->GetLights()[0]->GetDiffus().r, 0.0f) << "the same setup is not read again";

    m_Lights->SetLights("ice");
    ASSERT_EQ(m_Lights->GetLights().size(), 2u);
    EXPECT_EQ(m_Lights->GetLights()[0]->GetDiffus().r, 1.0f)
        << "another name reads its file, the same though it is";
    EXPECT_EQ(m_Lights->GetCurrentSetup(), "ice");

    // A setup whose file is missing leaves none, so that the same name tries again.
    TestSupport::LogCapture log;
    // The file for this name has not been written yet.
    m_Lights->SetLights("space");
    EXPECT_TRUE(m_Lights->GetLights().empty());
    EXPECT_TRUE(m_Lights->GetCurrentSetup().empty());
    EXPECT_EQ(MainListLights().Count, 0u);
    Write("lights/space.light", {Main()});
    m_Lights->SetLights("space");
    EXPECT_EQ(m_Lights->GetLights().size(), 1u);
    EXPECT_EQ(m_Lights->GetCurrentSetup(), "space");

    // A name the mapping lacks does what a failed load does.
    log.Clear();
    m_Lights->SetLights("volcano");
    EXPECT_TRUE(m_Lights->GetLights().empty());
    EXPECT_TRUE(m_Lights->GetCurrentSetup().empty());
    EXPECT_EQ(log.Count("WARNING> "), 1) << log.Text();
}

TEST_F(LightsManagerTest, SavedLightsReadBackWithTheSamePropertiesInTheSameOrder)
{
    const struct
    {
        const char* label;
        std::vector<LightSpec> setup;
        size_t saved;
    } cases[] = {
        {"four", {Main(0.3f), Rim(false, {1, 2, 3}), Ambient({0.1f, 0.2f, 0.3f, 1}), Ordinary({4, 5, 6})}, 4},
        {"fewer", {Main(0.3f), Ordinary({4, 5, 6})}, 2},
        {"more",
         {Main(0.3f), Ordinary({1, 0, 0}), Ordinary({2, 0, 0}), Ordinary({3, 0, 0}), Ordinary({4, 0, 0})},
         4},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        Gather(entry.setup);
        // The properties are kept as text, not as pointers, because the load further down replaces
        // the lights.
        std::vector<std::string> before;
        for (Vorn::Light* light : m_Lights->GetLights())
            before.push_back(Serialized({light}));

        ASSERT_TRUE(m_Lights->SaveLightFile("@/lights/saved.light"));
        const std::string text = ReadNative(m_User.Path() + "/lights/saved.light");
        // A search from the end limited to position 0 can only match at the start, so 0 means the
        // text begins with the tag.
        EXPECT_EQ(text.rfind("<Light>\n\n", 0), 0u);
        // The closing tag has 8 characters and the two line ends make it 10.
        EXPECT_EQ(text.substr(text.size() - 10), "</Light>\n\n");

        ASSERT_TRUE(m_Lights->LoadLightFile("@/lights/saved.light"));
        ASSERT_EQ(m_Lights->GetLights().size(), entry.saved);
        for (size_t i = 0; i < entry.saved; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(Serialized({m_Lights->GetLights()[i]}), before[i]);
        }
    }
}

TEST_F(LightsManagerTest, TheCurrentLightsGoBackToTheirSetupsFileOrNowhere)
{
    // The setup lies in the writable folder, since saving the current lights writes back to this
    // very path.
    m_Lights->AddMapping("space", "@/lights/space.light", -1);
    TestSupport::LogCapture log;
    EXPECT_FALSE(m_Lights->SaveCurrentLights()) << "no setup is current";
    EXPECT_EQ(log.Count("WARNING> "), 1);

    // The text is passed as an argument of "%s", so a percent sign in it would not be taken for a
    // format. The callback reports success if anything was printed.
    System::FileAccessor::Inst()->WriteAtomically(
        "@/lights/space.light",
        [](System::IDataStream& stream) {
            return stream.Printf("%s", LightFile({Main(), Ordinary({1, 0, 0})}).c_str()) > 0;
        });
    m_Lights->SetLights("space");
    ASSERT_EQ(m_Lights->GetLights().size(), 2u);
    m_Lights->GetLights()[1]->SetDiffus(Math::Color(0, 1, 0, 1));
    EXPECT_TRUE(m_Lights->SaveCurrentLights());
    // SetLights does not read the same setup twice, so clearing has to forget the current name as
    // well; otherwise the next call would load nothing and the size check would fail.
    m_Lights->ClearLights();
    m_Lights->SetLights("space");
    ASSERT_EQ(m_Lights->GetLights().size(), 2u);
    // The file first held white for this light; a red of 0 therefore comes from the saved green.
    EXPECT_EQ(m_Lights->GetLights()[1]->GetDiffus().r, 0.0f);
}

TEST_F(LightsManagerTest, AFailedSaveKeepsTheOldFile)
{
    // The game data is mounted read-only.
    Write("lights/kept.light", {Main()});
    const std::string old = ReadNative(m_Rig.Data().Path() + "/lights/kept.light");
    // Loads two lights from another file, so that a save which got through would change the file
    // holding one.
    Gather({Main(), Ordinary({1, 0, 0})});
    TestSupport::LogCapture log;

    EXPECT_FALSE(m_Lights->SaveLightFile("lights/kept.light"));

    EXPECT_TRUE(log.Contains("ERROR> ")) << log.Text();
    // Compared as raw bytes, so even a file cut short or emptied by the failed save would show.
    EXPECT_EQ(ReadNative(m_Rig.Data().Path() + "/lights/kept.light"), old);
}

TEST_F(LightsManagerTest, TheManagerIsTheProcessInstanceWhileItLives)
{
    EXPECT_EQ(LightsManager::Inst(), m_Lights.get());
    EXPECT_EQ(m_Lights->GetName(), "Light");
    // Ending the manager must also clear the process-wide pointer, so that Inst gives null and not
    // a dangling address.
    m_Lights.reset();
    EXPECT_EQ(LightsManager::Inst(), nullptr);
}

} // namespace
