// The demo data's pages in-process on the recording device, as a player goes through them: the lights
// through two levels and the planet between them (a level's end clears its world's lights, and the pages
// after it set theirs again), and the camera of a level started again.
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/InputManager.h"
#include "New3D/DX8RenderManager.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/GameManager.h"
#include "Vorn/LightsManager.h"
#include "Vorn/PhysicsSetup.h"
#include "d3d8/RecordingControls.h"
#include "support/LuaCalls.h"
#include "support/StartUpTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
        // As the program starts: the physics engine runs while levels play.
        Vorn::InitPhysics();
        Vorn::StartPhysicsEngine();
        m_Rig = std::make_unique<ShellTest::StartUpRig>(demo, 1024, 768);
        ASSERT_TRUE(m_Rig->Start()) << m_Rig->Log().Text();
        ASSERT_EQ(ScriptingTest::RunLuaChunk("lgame.UseProfile(1, 'Tester')"), "");
    }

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

} // namespace
