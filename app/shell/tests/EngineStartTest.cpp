#include "CF/TemplateFactory.h"
#include "Cam/CameraManager.h"
#include "Cam/EditorCameraController.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Input/InputManager.h"
#include "Input/Recording.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/InputParam.h"
#include "Scripting/ScriptingManager.h"
#include "System/EnumsManager.h"
#include "System/ManagersManager.h"
#include "UI/EditBox.h"
#include "UI/WidgetManager.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/LightsManager.h"
#include "Vorn/MyApp.h"
#include "Vorn/SplinePieceTemplate.h"
#include "d3d8/RecordingControls.h"
#include "support/StartUpTree.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace
{

using ShellTest::StartUpRig;

// The number of times the text occurs in the log.
std::size_t Count(const std::string& log, const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// A global of the Lua state read as a number; -1 when it is not one.
double LuaNumber(const char* expression)
{
    lua_State* lua = Scripting::ScriptingManager::Inst()->GetLuaState();
    const std::string chunk = std::string("return ") + expression;
    if (luaL_dostring(lua, chunk.c_str()) != 0)
    {
        lua_pop(lua, 1);
        return -1.0;
    }
    const double value = lua_isnumber(lua, -1) ? lua_tonumber(lua, -1) : -1.0;
    lua_pop(lua, 1);
    return value;
}

TEST(EngineStart, TheEngineAndTheGameComeUpOnTheTree)
{
    StartUpRig rig;
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    const MyApp::Globals& globals = rig.App().GetGlobals();
    const std::string log = rig.Log().Text();

    EXPECT_TRUE(globals.Initialised);
    EXPECT_EQ(Count(log, "Default fixed time step : 20.00\n"), 1u) << log;
    EXPECT_EQ(MyApp::GetStep(), 20.0f);
    EXPECT_EQ(MyApp::GetReferenceStep(), 20.0f);
    EXPECT_EQ(rig.Display().MaxFPS, 60);
    // The display's size wins over what the user settings asked for.
    EXPECT_EQ(globals.UserSettings->GetScreenWidth(), 640);
    EXPECT_EQ(globals.UserSettings->GetScreenHeight(), 480);

    // Every manager there before the loads is reserved; the template factory comes with the templates.
    for (const auto& manager : System::ManagersManager::Inst().GetManagers())
    {
        const bool reserved = Entities::EntitiesManager::Inst().IsIdReserved(manager.first);
        EXPECT_TRUE(reserved || manager.first == CF::TemplateFactory::ManagerId) << manager.second->GetName();
    }

    // The globals game initialisation fills; the camera manager drives the main camera.
    EXPECT_NE(globals.LocaleManager, nullptr);
    EXPECT_NE(globals.StateMachine, nullptr);
    EXPECT_NE(globals.SoundPlayer, nullptr);
    EXPECT_NE(globals.LightsManager, nullptr);
    EXPECT_NE(globals.BackgroundManager, nullptr);
    EXPECT_NE(globals.UIDrawer, nullptr);
    ASSERT_NE(globals.LitBatch, nullptr);
    EXPECT_NE(globals.ColoredBatch, nullptr);
    EXPECT_NE(globals.SecondLitBatch, nullptr);
    EXPECT_NE(globals.SecondColoredBatch, nullptr);
    ASSERT_NE(globals.CameraManager, nullptr);
    EXPECT_EQ(globals.CameraManager->GetCamera(), Entities::EntitiesManager::Inst().GetFirstCamera());
    EXPECT_EQ(globals.LightsManager->GetCurrentSetup(), "mountains");

    // The start-up script ran once the pages' services were there, then the game manager's first update.
    EXPECT_EQ(LuaNumber("startup.ran and 1 or 0"), 1.0);
    EXPECT_EQ(LuaNumber("lgameUpdates"), 1.0);
}

TEST(EngineStart, TheMainCameraIsTheFirstCamera)
{
    StartUpRig rig;
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    const Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    ASSERT_NE(camera, nullptr);
    const New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();

    struct Vector
    {
        const char* name;
        Math::Vec3 actual;
        Math::Vec3 expected;
    };
    const Vector vectors[] = {
        {"position", camera->GetPosition(), {0.0f, 5.0f, 100.0f}},
        {"look-at", camera->GetLookat(), {0.0f, 5.0f, 0.0f}},
        {"shadow plane centre", camera->GetShadowPlaneCenter(), {0.0f, 0.0f, 0.0f}},
        {"shadow plane normal", camera->GetShadowPlaneNormal(), {0.0f, 0.0f, 1.0f}},
        {"viewport", {camera->GetViewportMin().x, camera->GetViewportMin().y, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"viewport size",
         {camera->GetViewportSize().x, camera->GetViewportSize().y, 0.0f},
         {1.0f, 1.0f, 0.0f}},
    };
    for (const Vector& vector : vectors)
    {
        EXPECT_FLOAT_EQ(vector.actual.x, vector.expected.x) << vector.name;
        EXPECT_FLOAT_EQ(vector.actual.y, vector.expected.y) << vector.name;
        EXPECT_FLOAT_EQ(vector.actual.z, vector.expected.z) << vector.name;
    }
    EXPECT_FLOAT_EQ(camera->GetFOV(), 1.3962634f);
    EXPECT_FLOAT_EQ(camera->GetZMin(), 1.0f);
    EXPECT_FLOAT_EQ(camera->GetZMax(), 5000.0f);
    EXPECT_FLOAT_EQ(camera->GetShadowPlaneDepth(), 20.0f);
    EXPECT_TRUE(camera->GetDrawShadows());
    EXPECT_EQ(camera->GetDisplayList(), displays->GetDisplayListHandle(displays->GetMainDisplayList()));
    EXPECT_EQ(camera->GetSceneRootPtr(), camera);
    EXPECT_NE(camera->GetId(), 0u);
}

TEST(EngineStart, TheCataloguesAreEnumerationsWithTheirIds)
{
    StartUpRig rig;
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    struct Entry
    {
        std::uint32_t enumId;
        const char* enumName;
        const char* member;
        int value;
    };
    const Entry entries[] = {
        {0x0D516165, "Music", "mountains", 0}, {0x0D516165, "Music", "space", 1},
        {0x0D516165, "Music", "ice", 2},       {0x0D516165, "Music", "Menu", 3},
        {0x0D516165, "Music", "cutscene", 4},  {0x0D516167, "Light", "mountains", 0},
        {0x0D516167, "Light", "cutscene", 4},  {0x0F516165, "Background", "mountains", 0},
        {0x0F516165, "Background", "ice", 2},
    };
    const System::EnumsManager& enums = System::EnumsManager::Inst();
    for (const Entry& entry : entries)
    {
        const System::EnumDesc* described = enums.GetEnum(entry.enumId);
        ASSERT_NE(described, nullptr) << entry.enumName;
        EXPECT_EQ(described->GetName(), entry.enumName);
        int value = -1;
        EXPECT_TRUE(enums.FindValue(entry.enumId, entry.member, value))
            << entry.enumName << " " << entry.member;
        EXPECT_EQ(value, entry.value) << entry.enumName << " " << entry.member;
    }
    // The spline ground templates loaded after the object templates.
    int jungle = -1;
    EXPECT_TRUE(enums.FindValue(Vorn::SplinePieceTemplate::EnumId, "jungle", jungle));
}

// The whole way of a key: the window's events, the started application, the interface, the box.
TEST(EngineStart, ACharacterTypedInTheWindowReachesTheEditBoxThatHasTheKeyboard)
{
    StartUpRig rig;
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    auto* edit = static_cast<UI::EditBox*>(UI::EditBox::Inst());
    edit->SetName("Edit");
    ASSERT_TRUE(UI::WidgetManager::Inst()->AddWidget(edit));
    // A click on the box gives it the keyboard; then a character is typed.
    Input::Recording recording;
    ASSERT_TRUE(recording.Parse("size 640 480\n"
                                "frame 0 20\nmove 320 240\nbutton 0 down\n"
                                "frame 1 20\nbutton 0 up\n"
                                "frame 2 20\nchar 107\n"
                                "frame 3 20\n",
                                "typing"));
    ASSERT_TRUE(Input::InputManager::Inst().Play(recording, 640, 480));
    rig.App().SetFrameLimit(4);
    rig.App().Run();
    EXPECT_EQ(UI::WidgetManager::Inst()->GetFocus(), edit);
    EXPECT_EQ(edit->GetText(), "k");
    UI::WidgetManager::Inst()->RemoveWidget(edit, true);
}

TEST(EngineStart, AFailingDeviceStopsBeforeTheStep)
{
    StartUpRig rig;
    D3D8::RecordingSetup::Inst().FailCall(D3D8::Call::CreateDevice, D3DERR_NOTAVAILABLE);
    EXPECT_FALSE(rig.Start());
    const std::string log = rig.Log().Text();
    EXPECT_EQ(Count(log, "ERROR>"), 1u) << log;
    EXPECT_EQ(Count(log, "ERROR> Couldn't initialize display. Aborting.\n"), 1u) << log;
    EXPECT_EQ(MyApp::GetStep(), 1000.0f / 60.0f);
    EXPECT_EQ(MyApp::GetReferenceStep(), 1000.0f / 60.0f);
    EXPECT_FALSE(rig.App().GetGlobals().Initialised);
    EXPECT_EQ(Count(log, "Default fixed time step"), 0u);
}

} // namespace
