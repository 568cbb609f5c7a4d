// The demo data's pages in-process on the recording device, as a player goes through them: the lights
// through two levels and the planet between them (a level's end clears its world's lights, and the pages
// after it set theirs again), the camera of a level started again, and on the demo data with a second
// planet the view of all planets and the choice of one.
#include "DataBuilder/PlanetModel.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/InputManager.h"
#include "Localization/Locale.h"
#include "Localization/LocaleManager.h"
#include "New3D/DX8RenderManager.h"
#include "Scenes/Scene.h"
#include "Scenes/ScenesManager.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "UI/WidgetManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/LightsManager.h"
#include "Vorn/PhysicsSetup.h"
#include "Vorn/Planet.h"
#include "d3d8/RecordingControls.h"
#include "support/DemoDataWithPlanets.h"
#include "support/LuaCalls.h"
#include "support/StartUpTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The enabled device lights of the last lit draw of a frame, as bytes, in slot order.
std::vector<std::string> LitDrawLights()
{
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    D3D8::IRecordingDevice* device =
        renderer ? D3D8::IRecordingDevice::From(renderer->GetDirect3DDevice()) : nullptr;
    std::vector<std::string> lights;
    if (!device)
        return lights;
    for (const D3D8::LoggedEntry& entry : device->Log())
    {
        if (!entry.state || !entry.state->RenderState(D3DRS_LIGHTING))
            continue;
        lights.clear();
        for (const auto& [slot, light] : entry.state->lights)
            if (light.enabled)
                lights.emplace_back(reinterpret_cast<const char*>(&light.light), sizeof light.light);
    }
    return lights;
}

class DemoPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* demo = std::getenv("VORN_DEMO_DATA");
        ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
        const std::string data = GameData(demo);
        ASSERT_FALSE(data.empty());
        // As the program starts: the physics engine runs while levels play.
        Vorn::InitPhysics();
        Vorn::StartPhysicsEngine();
        m_Rig = std::make_unique<ShellTest::StartUpRig>(data, 1024, 768);
        ASSERT_TRUE(m_Rig->Start()) << m_Rig->Log().Text();
        ASSERT_EQ(ScriptingTest::RunLuaChunk("lgame.UseProfile(1, 'Tester')"), "") << m_Rig->Log().Text();
    }

    // The game-data folder the pages run on, made from the demo data's; empty when it could not be made.
    virtual std::string GameData(const std::string& demo) { return demo; }

    // Frames of 20 ms, each with these input events.
    void Frames(int count, const std::vector<Input::InputEvent>& events = {})
    {
        for (int frame = 0; frame < count; ++frame)
        {
            D3D8::IRecordingDevice::From(New3D::DX8RenderManager::Inst()->GetDirect3DDevice())->ClearLog();
            Input::InputFrame input;
            input.ElapsedMs = 20.0f;
            input.Events.assign(events.begin(), events.end());
            Input::InputManager::Inst().ApplyFrame(input);
            m_Rig->App().StepFrame(20.0f);
        }
    }

    // Goes to the page, runs it a while and gives the lights of its last frame's lit draws.
    std::vector<std::string> Visit(const std::string& change)
    {
        EXPECT_EQ(ScriptingTest::RunLuaChunk(change), "");
        Frames(60);
        return LitDrawLights();
    }

    // Where the first camera shows the world's origin, in pixels.
    static Math::Vec3 OriginOnScreen()
    {
        Math::Vec3 screen(0.0f, 0.0f, 0.0f);
        if (Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera())
            camera->ProjectPoint(Math::Vec3(0.0f, 0.0f, 0.0f), &screen);
        return screen;
    }

    // A page's widget is shown, its parents too.
    static bool Shown(const char* path)
    {
        const UI::Widget* widget = UI::WidgetManager::Inst()->FindWidget(path);
        for (; widget; widget = widget->GetParent())
        {
            if (!widget->GetVisible())
                return false;
        }
        return true;
    }

    void TearDown() override
    {
        m_Rig.reset();
        Vorn::StopPhysicsEngine();
    }

    std::unique_ptr<ShellTest::StartUpRig> m_Rig;
};

TEST_F(DemoPages, TheSecondLevelAndThePlanetAfterALevelAreLit)
{
    const std::vector<std::string> first = Visit("lgame.ChangeState('Game', 1)");
    ASSERT_STREQ(Vorn::GameManager::Inst().GetCurrentGameStateName(), "Game");
    ASSERT_FALSE(first.empty()) << "the first level is lit";
    const std::vector<std::string> planet = Visit("lgame.ChangeState('Planet')");
    ASSERT_STREQ(Vorn::GameManager::Inst().GetCurrentGameStateName(), "Planet");
    EXPECT_FALSE(planet.empty()) << "the planet after a level is lit";
    EXPECT_EQ(Vorn::LightsManager::Inst()->GetCurrentSetup(), "planets");
    const std::vector<std::string> second = Visit("lgame.ChangeState('Game', 2)");
    ASSERT_STREQ(Vorn::GameManager::Inst().GetCurrentGameStateName(), "Game");
    EXPECT_EQ(second, first) << "the second level of the same world is lit as the first";
    EXPECT_EQ(TestSupport::ErrorLines(m_Rig->Log().Text()), "");
}

// The planet page names the chosen level by its name in the list, so a level appended without a title
// shows the unknown text.
TEST_F(DemoPages, EveryLevelOfEveryPlanetHasATitleInEveryLanguage)
{
    const std::string names = ScriptingTest::RunLuaChunk(
        "local names = {} for _, planet in ipairs(lgame.Planets) do for _, name in ipairs(planet.levels) do "
        "names[#names + 1] = name end end return table.concat(names, ' ')");
    ASSERT_FALSE(names.empty());
    Localization::LocaleManager& locales = *Localization::LocaleManager::Inst();
    Localization::Locale* shown = locales.GetCurrentLocale();
    for (const char* language : {"English", "French"})
    {
        Localization::Locale* locale = locales.Load(language);
        ASSERT_TRUE(locale->LoadTranslationGroup("planets", System::TString())) << language;
        locales.SetCurrentLocale(locale);
        std::istringstream list(names);
        for (std::string name; list >> name;)
        {
            bool found = false;
            locales.Translate("#planets:" + name, &found);
            EXPECT_TRUE(found) << language << " has no title for the level " << name;
        }
    }
    locales.SetCurrentLocale(shown);
}

TEST_F(DemoPages, RetryStartsTheLevelWithTheCameraOfItsFirstStart)
{
    Visit("lgame.ChangeState('Game', 1)");
    const Math::Vec3 first = OriginOnScreen();
    // Played a while (the space bar lets the creatures go), the view flung with the mouse on open ground
    // at the last moment (as when the level ends mid-swipe and its end panel stops the camera), then
    // started again.
    constexpr int Space = 0x39;
    Frames(1, {Input::InputEvent::Key(Space, true)});
    Frames(1, {Input::InputEvent::Key(Space, false)});
    Frames(200);
    Frames(1, {Input::InputEvent::Move(700, 300)});
    Frames(1, {Input::InputEvent::Button(0, true)});
    for (int x = 680; x >= 400; x -= 40)
        Frames(1, {Input::InputEvent::Move(x, 300)});
    Frames(1, {Input::InputEvent::Button(0, false)});
    Visit("lgame.ChangeState('Game', 1)");
    const Math::Vec3 again = OriginOnScreen();
    EXPECT_NEAR(again.x, first.x, 1.0f);
    EXPECT_NEAR(again.y, first.y, 1.0f);
    EXPECT_NEAR(again.z, first.z, 1e-3f);
}

// The demo data with two planets of one level each (the demo's first, again on the second).
class TwoPlanetPages : public DemoPages
{
protected:
    std::string GameData(const std::string& demo) override
    {
        const std::string folder = m_Data.Path() + "/game";
        const std::string failure =
            DataBuilderTest::WriteDemoDataWithPlanets(demo, folder, DataBuilderTest::TwoPlanets());
        EXPECT_EQ(failure, "");
        return failure.empty() ? folder : "";
    }

    static Vorn::Planet* PlanetNamed(const char* name)
    {
        const Scenes::Scene* scene = Scenes::ScenesManager::Inst()->GetScene("planets");
        return scene ? static_cast<Vorn::Planet*>(scene->GetSceneEntity(name)) : nullptr;
    }

    // The display's size in pixels, which the pointer's pixels and the camera's projection share.
    static Math::Vec2 Display()
    {
        unsigned width = 0;
        unsigned height = 0;
        New3D::DX8RenderManager::Inst()->GetDisplayDim(&width, &height);
        return Math::Vec2(float(width), float(height));
    }

    // Where the first camera shows a world point, in pixels from the top left.
    static Math::Vec2 OnScreen(const Math::Vec3& point)
    {
        Math::Vec3 projected;
        Entities::EntitiesManager::Inst().GetFirstCamera()->ProjectPoint(point, &projected);
        return Math::Vec2(projected.x, Display().y - projected.y);
    }

    // A press and release of the left button on the planet where it is now, held for 140 ms.
    void ClickOn(const Vorn::Planet& planet)
    {
        const Math::Vec2 at = OnScreen(planet.GetPosition());
        Frames(1, {Input::InputEvent::Move(int(at.x), int(at.y))});
        Frames(1, {Input::InputEvent::Button(0, true)});
        Frames(6);
        const Math::Vec2 still = OnScreen(planet.GetPosition());
        Frames(1, {Input::InputEvent::Move(int(still.x), int(still.y)), Input::InputEvent::Button(0, false)});
        Frames(10);
    }

    static std::string Lua(const std::string& chunk) { return ScriptingTest::RunLuaChunk(chunk); }

    TestSupport::ScratchFolder m_Data;
};

constexpr int EscapeKey = 1;

// From a planet close up, Escape shows every planet on its orbit from the camera above them (every orbit in
// view at every angle), the open planet labelled and the locked one not; a click on the locked one changes
// nothing, and once it is open a click brings it close up. A level played on the first planet, chosen again
// from the view, brings the page back to that planet, though the second is the last one open.
TEST_F(TwoPlanetPages, BackShowsAllPlanetsAndAClickOnAnOpenOneBringsItCloseUp)
{
    Visit("lgame.ChangeState('Planet')");
    ASSERT_STREQ(Vorn::GameManager::Inst().GetCurrentGameStateName(), "Planet");
    Vorn::Planet* first = PlanetNamed("mountains");
    Vorn::Planet* second = PlanetNamed("ice");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->IsActivePlanet());
    EXPECT_EQ(Lua("return lgame.PlanetIndex"), "1");
    EXPECT_FALSE(Shown("/PlanetSystemUI"));
    // The other planet, on its own orbit, stays far from the active one's camera.
    EXPECT_GT(Math::Vec3::Dist(second->GetPosition(), first->GetPosition()), 250.0f);

    Frames(1, {Input::InputEvent::Key(EscapeKey, true)});
    Frames(1, {Input::InputEvent::Key(EscapeKey, false)});
    Frames(10);
    ASSERT_STREQ(Vorn::GameManager::Inst().GetCurrentGameStateName(), "Planet");
    EXPECT_TRUE(Shown("/PlanetSystemUI"));
    EXPECT_FALSE(Shown("/PlanetUI"));
    EXPECT_FALSE(first->IsActivePlanet());
    const Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_LT(Math::Vec3::Dist(camera->GetWorldPosition(), DataBuilder::PlanetSystemCameraPosition(2)),
              0.01f);
    const Vorn::Planet* planets[] = {first, second};
    for (std::size_t i = 0; i < 2; ++i)
    {
        const Vorn::Planet* planet = planets[i];
        // The scene's positions are read in its own units: the orbits are those the data builder laid out.
        const float radius = planet->GetPosition().Length();
        EXPECT_NEAR(radius, DataBuilder::PlanetOrbit(i), 0.01f);
        for (int step = 0; step < 16; ++step)
        {
            const float angle = float(step) * 3.14159265f / 8.0f;
            const Math::Vec2 at = OnScreen(Math::Vec3(std::cos(angle), 0.0f, std::sin(angle)) * radius);
            SCOPED_TRACE(testing::Message() << planet->GetName().c_str() << " at " << angle);
            // A margin of about a planet's size on the screen.
            const float margin = Display().y * 0.04f;
            EXPECT_GT(at.x, margin);
            EXPECT_LT(at.x, Display().x - margin);
            EXPECT_GT(at.y, margin);
            EXPECT_LT(at.y, Display().y - margin);
        }
    }
    EXPECT_TRUE(Shown("/PlanetSystemUI/PlanetLabel1"));
    EXPECT_FALSE(Shown("/PlanetSystemUI/PlanetLabel2")) << "a locked planet has no label";

    ClickOn(*second);
    EXPECT_TRUE(Shown("/PlanetSystemUI")) << "a locked planet is not chosen";
    EXPECT_FALSE(second->IsActivePlanet());

    ASSERT_EQ(Lua("Vorn.GameManager:Inst():UnlockLevel('ice', 0)"), "");
    Frames(2);
    EXPECT_TRUE(Shown("/PlanetSystemUI/PlanetLabel2"));
    ClickOn(*second);
    EXPECT_TRUE(second->IsActivePlanet());
    EXPECT_EQ(Lua("return lgame.PlanetIndex .. ' ' .. lgame.LevelFile(1)"), "2 ice/first_gap.blv");
    EXPECT_TRUE(Shown("/PlanetUI"));
    EXPECT_FALSE(Shown("/PlanetSystemUI"));
    Frames(60);
    EXPECT_LT(Math::Vec3::Dist(Entities::EntitiesManager::Inst().GetFirstCamera()->GetWorldPosition(),
                               second->GetPosition()),
              1.5f * second->GetCameraDistProperty())
        << "the camera is close to the chosen planet";

    // Back to the view, the first planet chosen and a level of it played.
    Frames(1, {Input::InputEvent::Key(EscapeKey, true)});
    Frames(1, {Input::InputEvent::Key(EscapeKey, false)});
    Frames(10);
    ClickOn(*first);
    EXPECT_EQ(Lua("return lgame.PlanetIndex"), "1");
    Visit("lgame.ChangeState('Game', 1)");
    Visit("lgame.ChangeState('Planet')");
    EXPECT_EQ(Lua("return lgame.PlanetIndex"), "1") << "back from a level, its own planet";
    // From the players' screen, the last open planet.
    Visit("lgame.ChangeState('Profiles')");
    Visit("lgame.ChangeState('Planet')");
    EXPECT_EQ(Lua("return lgame.PlanetIndex"), "2");
    Frames(1, {Input::InputEvent::Key(EscapeKey, true)});
    Frames(1, {Input::InputEvent::Key(EscapeKey, false)});
    Frames(1, {Input::InputEvent::Key(EscapeKey, true)});
    Frames(1, {Input::InputEvent::Key(EscapeKey, false)});
    Frames(5);
    EXPECT_STREQ(Vorn::GameManager::Inst().GetCurrentGameStateName(), "Profiles") << "Back from the view";
    EXPECT_EQ(TestSupport::ErrorLines(m_Rig->Log().Text()), "");
}

} // namespace
