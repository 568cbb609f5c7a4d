/*
 * Brings the whole engine and game up on a prepared data tree and checks what start-up leaves
 * behind: managers, camera, enumerations, the two pages, input and the log. A test builds its own
 * StartUpRig, changes the tree or the device first where it needs a failure, calls Start, and then
 * looks through the app's globals and the managers' Inst() singletons. Those exist only between
 * start and shutdown, so the looks happen while the rig is up. What scripts did is read back from
 * the Lua state, and messages are counted in the rig's log. Two tests call Stop themselves to
 * examine shutdown.
 */
#include "CF/TemplateFactory.h"
#include "Cam/CameraManager.h"
#include "Cam/EditorCameraController.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Font/FontManager.h"
#include "GameState/SM.h"
#include "Input/InputManager.h"
#include "Input/Recording.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/InputParam.h"
#include "Save/PlayerManager.h"
#include "Save/ProfilesManager.h"
#include "Scripting/ScriptingManager.h"
#include "System/EnumsManager.h"
#include "System/ManagersManager.h"
#include "UI/EditBox.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/GamePage.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LightsManager.h"
#include "Vorn/MyApp.h"
#include "Vorn/SplinePieceTemplate.h"
#include "d3d8/RecordingControls.h"
#include "support/StartUpTree.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

using ShellTest::StartUpRig;

// The number of times the text occurs in the log.
std::size_t Count(const std::string& log, const std::string& text)
{
    // The search goes on one character after the start of each hit, so overlapping hits count too:
    // "aa" in "aaa" gives 2.
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// A global of the Lua state read as a number; -1 when it is not one.
double LuaNumber(const char* expression)
{
    // The expression may be more than a global's name, since it is run as a chunk with "return" in
    // front. This lets a caller turn a boolean into a number, as "startup.ran and 1 or 0" does; a
    // bare boolean would give -1.
    lua_State* lua = Scripting::ScriptingManager::Inst()->GetLuaState();
    const std::string chunk = std::string("return ") + expression;
    // Non-zero covers both a chunk that does not compile and one that fails as it runs, such as
    // indexing a table that is nil. Either way the error message lies on the stack and has to be
    // popped to leave the engine's own state balanced.
    if (luaL_dostring(lua, chunk.c_str()) != 0)
    {
        lua_pop(lua, 1);
        return -1.0;
    }
    // A string that converts to a number passes lua_isnumber as well.
    const double value = lua_isnumber(lua, -1) ? lua_tonumber(lua, -1) : -1.0;
    lua_pop(lua, 1);
    return value;
}

// A global of the Lua state read as text; empty when it is not one.
std::string LuaText(const char* name)
{
    lua_State* lua = Scripting::ScriptingManager::Inst()->GetLuaState();
    lua_getglobal(lua, name);
    // The text is copied before the pop, because the pointer from lua_tostring is only good while
    // the value is on the stack. A number counts as a string here and comes back as its text.
    const std::string text = lua_isstring(lua, -1) ? lua_tostring(lua, -1) : "";
    lua_pop(lua, 1);
    return text;
}

TEST(EngineStart, TheEngineAndTheGameComeUpOnTheTree)
{
    StartUpRig rig;
    // Stops the test at a failed start, since the managers read below may not exist then; the log
    // goes into the failure message.
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    const MyApp::Globals& globals = rig.App().GetGlobals();
    const std::string log = rig.Log().Text();

    EXPECT_TRUE(globals.Initialised);
    // Counting to exactly one also catches a step that is announced twice.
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
        // The manager's key in the map is its entity id, so it can be looked up directly among the
        // reserved ids.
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
    // Asserted rather than expected, because the next line goes through the pointer.
    ASSERT_NE(globals.CameraManager, nullptr);
    // Compares the pointers: the manager has to hold the very camera the entities manager lists
    // first, not one with equal values.
    EXPECT_EQ(globals.CameraManager->GetCamera(), Entities::EntitiesManager::Inst().GetFirstCamera());
    EXPECT_EQ(globals.LightsManager->GetCurrentSetup(), "mountains");

    // The start-up script ran once the pages' services were there, then the game manager's first update.
    EXPECT_EQ(LuaNumber("startup.ran and 1 or 0"), 1.0);
    // The application's loop has not run here, so the one update counted was made by the start
    // itself.
    EXPECT_EQ(LuaNumber("lgameUpdates"), 1.0);
}

TEST(EngineStart, TheMainCameraIsTheFirstCamera)
{
    StartUpRig rig;
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    const Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    ASSERT_NE(camera, nullptr);
    const New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();

    // One row holds a value read from the camera and the value it should have, so a single loop
    // can compare them and name the row that differs.
    struct Vector
    {
        const char* name;
        Math::Vec3 actual;
        Math::Vec3 expected;
    };
    // The viewport's two-dimensional values are padded with a zero z on both sides to fit the same
    // row type.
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
    // 80 degrees in radians: 80 * pi / 180 = 1.3962634.
    EXPECT_FLOAT_EQ(camera->GetFOV(), 1.3962634f);
    EXPECT_FLOAT_EQ(camera->GetZMin(), 1.0f);
    EXPECT_FLOAT_EQ(camera->GetZMax(), 5000.0f);
    EXPECT_FLOAT_EQ(camera->GetShadowPlaneDepth(), 20.0f);
    EXPECT_TRUE(camera->GetDrawShadows());
    // The camera stores a handle, so the main display list's pointer is first turned into its
    // handle for the comparison.
    EXPECT_EQ(camera->GetDisplayList(), displays->GetDisplayListHandle(displays->GetMainDisplayList()));
    // The camera is its own scene root.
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
    // Member names repeat between the enumerations, "mountains" being 0 in all three, so a lookup
    // needs the enumeration's id as well as the name. The first and last members of a catalogue,
    // such as 0 and 4 for "Light", show that the values follow one numbering.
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
        // Starts at a value no row expects; with 0, a lookup that wrote nothing would still match
        // the "mountains" rows.
        int value = -1;
        EXPECT_TRUE(enums.FindValue(entry.enumId, entry.member, value))
            << entry.enumName << " " << entry.member;
        EXPECT_EQ(value, entry.value) << entry.enumName << " " << entry.member;
    }
    // The spline ground templates loaded after the object templates.
    int jungle = -1;
    // Asks only that the name is known; its number is not checked.
    EXPECT_TRUE(enums.FindValue(Vorn::SplinePieceTemplate::EnumId, "jungle", jungle));
}

// The page's camera-mode members that its interface does not hand out, read through member pointers of a
// class derived for the purpose.
struct PageModes : Vorn::LevelEditor
{
    // Gathers the six modes of one page in a fixed order. A camera the page lacks stays in the
    // list as null, for the caller to find.
    static std::vector<const Cam::ICameraMode*> Of(Vorn::LevelEditor& page)
    {
        // Naming the member through PageModes is what satisfies protected access, yet the member
        // pointer's type belongs to the class that declares the member. It can therefore be
        // applied to a plain LevelEditor, with no cast of the page to a type it is not.
        return {page.*(&PageModes::m_FirstFixedCamera),
                page.*(&PageModes::m_SecondFixedCamera),
                page.GetGameCameraMode(),
                page.GetZoomCameraMode(),
                page.*(&PageModes::m_RotatingCamera),
                page.GetReplayCameraMode()};
    }
};

// The state of that name, made current for the look; null when the machine has none of that name.
Vorn::LevelEditor* Page(GameState::SM& machine, const char* name)
{
    // The change lasts beyond the look: after Page(machine, "Game") and Page(machine,
    // "LevelEditor") the editor is the current state.
    if (!machine.ChangeCurrentState(System::TString(name), false, false))
        return nullptr;
    // The cast is unchecked and relies on the named state being a LevelEditor or derived from it,
    // which holds for the two pages looked up here.
    return static_cast<Vorn::LevelEditor*>(machine.GetCurrentState());
}

TEST(EngineStart, BothPagesWaitInTheMachineWithTheirServicesAndCameras)
{
    StartUpRig rig;
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    const MyApp::Globals& globals = rig.App().GetGlobals();
    GameState::SM& machine = *globals.StateMachine;
    // Has to come before the first call of Page, which makes a state current.
    EXPECT_EQ(machine.GetCurrentState(), nullptr) << "the start-up script chooses";
    EXPECT_TRUE(UI::WidgetManager::Inst()->GetPointer(1)->GetVisible());

    Vorn::LevelEditor* game = Page(machine, "Game");
    Vorn::LevelEditor* editor = Page(machine, "LevelEditor");
    ASSERT_NE(game, nullptr);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(game->GetClassId(), Vorn::GamePage::StaticClassId);
    EXPECT_EQ(editor->GetClassId(), Vorn::LevelEditor::StaticClassId);
    // Both pages are handled as LevelEditor, so the class id and the game mode are what tell the
    // playing page from the editing one.
    EXPECT_TRUE(game->GetGameMode());
    EXPECT_FALSE(editor->GetGameMode());
    // Each page ran its own script as it began.
    EXPECT_EQ(LuaText("pageScripts"), "Game LevelEditor ");

    // The game camera of either page frames the level box grown by 20 on every side.
    auto* reference = static_cast<Vorn::GameCameraMode*>(Vorn::GameCameraMode::Inst());
    // The box is the level's, from -300 to 300 and -200 to 200 and nearly flat, with 20 added on
    // each side: 300 + 20 = 320, 200 + 20 = 220, 0.0001 + 20 = 20.0001. Framing it with a separate
    // camera mode gives the expected position without repeating the framing arithmetic here.
    reference->FrameBox(
        Math::AABB(Math::Vec3(-320.0f, -220.0f, -20.0001f), Math::Vec3(320.0f, 220.0f, 20.0001f)));
    // Collects the mode pointers of both pages. Two pages with six modes each give 12 entries only
    // if no mode is shared or listed twice.
    std::set<const Cam::ICameraMode*> modes;
    for (Vorn::LevelEditor* page : {game, editor})
    {
        SCOPED_TRACE(page->Name.c_str());
        EXPECT_EQ(page->GetPlacePieceDownSound(), "SOUNDS/UI/place");
        EXPECT_EQ(page->GetDeletePieceSound(), "SOUNDS/UI/delete");
        EXPECT_EQ(page->GetVictorySound(), "SOUNDS/UI/win");
        EXPECT_EQ(page->GetDefeatSound(), "SOUNDS/UI/loose");
        EXPECT_FLOAT_EQ(page->GetCameraBlendTime(), 300.0f);
        const Vorn::LevelContext* context = page->GetContext();
        ASSERT_NE(context, nullptr);
        // The services are the same objects for both pages, compared by pointer with the globals,
        // unlike the camera modes, which each page has for itself.
        EXPECT_EQ(context->Background, globals.BackgroundManager);
        EXPECT_EQ(context->Sounds, globals.SoundPlayer);
        EXPECT_EQ(context->Lights, globals.LightsManager);
        EXPECT_EQ(context->Cameras, globals.CameraManager);
        EXPECT_EQ(context->Locale, globals.LocaleManager);

        for (const Cam::ICameraMode* mode : PageModes::Of(*page))
        {
            EXPECT_NE(mode, nullptr);
            modes.insert(mode);
        }
        const Vorn::GameCameraMode* framed = page->GetGameCameraMode();
        ASSERT_NE(framed, nullptr);
        // The distance along z and the height looked at both come out of the framing, so they
        // would differ if the page had framed another box.
        EXPECT_FLOAT_EQ(framed->GetPosition().z, reference->GetPosition().z);
        EXPECT_FLOAT_EQ(framed->GetLookat().y, reference->GetLookat().y);
        EXPECT_FLOAT_EQ(framed->GetZmax(), 5000.0f);
        EXPECT_FLOAT_EQ(framed->GetZmin(), 1.0f);
        const Vorn::AutomaticCameraMode* replay = page->GetReplayCameraMode();
        ASSERT_NE(replay, nullptr);
        // The replay camera gets the default level bounds as they are, without the margin of 20
        // the game camera has.
        EXPECT_EQ(replay->GetBounds().min, Vorn::LevelEditor::GetDefaultLevelBounds().min);
        EXPECT_EQ(replay->GetBounds().max, Vorn::LevelEditor::GetDefaultLevelBounds().max);
        EXPECT_FLOAT_EQ(replay->GetZmax(), 5000.0f);
    }
    EXPECT_EQ(modes.size(), 12u) << "every mode is the page's own";
    // The test made this mode and gave it to no page, so it destroys it itself, while the engine
    // is still up.
    reference->Destruct(true);
}

TEST(EngineStart, ACameraTemplateMissingOrOfAnotherClassLeavesThatCameraOut)
{
    // One change to the camera templates and which of the editor's cameras should exist after it.
    struct Case
    {
        const char* name;
        const char* file;
        const char* contents; // null: the template is missing
        bool gameCamera;
        bool zoomCamera;
        bool replayCamera;
    };
    // Each row spoils one template and expects the other two cameras to stay, so a fault in one
    // must not take its neighbours along. A template of the wrong class counts like a missing one.
    const Case cases[] = {
        {"no game camera", "templates/cameras/GameCamera.tpl", nullptr, false, true, true},
        {"a fixed game camera", "templates/cameras/GameCamera.tpl", "<Template parent=\"FixedCameraMode\"/>",
         false, true, true},
        {"no replay camera", "templates/cameras/ReplayCamera.tpl", nullptr, true, true, false},
        {"a game camera for replays", "templates/cameras/ReplayCamera.tpl",
         "<Template parent=\"GameCameraMode\"/>", true, true, false},
        {"no zoom camera", "templates/cameras/ZoomCamera.tpl", nullptr, true, false, true},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // A new rig for each case gives it an unspoilt tree, so one row's change does not reach
        // the next.
        StartUpRig rig;
        // The tree is changed before Start, because the templates are read during it.
        const std::string path = rig.Data().Path() + "/" + entry.file;
        if (entry.contents)
            rig.Data().WriteFile(entry.file, entry.contents);
        else
            std::filesystem::remove(path);
        ASSERT_TRUE(rig.Start());
        // Only the editor's cameras are looked at; the game page is covered by the log, where two
        // warnings are expected, one from each page. Both wordings are added up, since a row may
        // cause either.
        Vorn::LevelEditor* editor = Page(*rig.App().GetGlobals().StateMachine, "LevelEditor");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetGameCameraMode() != nullptr, entry.gameCamera);
        EXPECT_EQ(editor->GetZoomCameraMode() != nullptr, entry.zoomCamera);
        EXPECT_EQ(editor->GetReplayCameraMode() != nullptr, entry.replayCamera);
        // One line for each page.
        EXPECT_EQ(Count(rig.Log().Text(), "WARNING> The camera template") +
                      Count(rig.Log().Text(), "WARNING> No camera template"),
                  2u)
            << rig.Log().Text();
    }
}

// The whole way of a key: the window's events, the started application, the interface, the box.
TEST(EngineStart, ACharacterTypedInTheWindowReachesTheEditBoxThatHasTheKeyboard)
{
    StartUpRig rig;
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    auto* edit = static_cast<UI::EditBox*>(UI::EditBox::Inst());
    edit->SetName("Edit");
    // The box has to be among the manager's widgets before the recording plays, or the click would
    // not find it.
    ASSERT_TRUE(UI::WidgetManager::Inst()->AddWidget(edit));
    // A click on the box gives it the keyboard; then a character is typed.
    Input::Recording recording;
    // The press and the release lie in separate frames, and the character comes one frame after
    // the release, when the box already has the keyboard. Character code 107 is "k". The point
    // 320, 240 is the middle of the 640 by 480 window.
    ASSERT_TRUE(recording.Parse("size 640 480\n"
                                "frame 0 20\nmove 320 240\nbutton 0 down\n"
                                "frame 1 20\nbutton 0 up\n"
                                "frame 2 20\nchar 107\n"
                                "frame 3 20\n",
                                "typing"));
    ASSERT_TRUE(Input::InputManager::Inst().Play(recording, 640, 480));
    // Four frames cover the recording's frames 0 to 3 and make Run return.
    rig.App().SetFrameLimit(4);
    rig.App().Run();
    EXPECT_EQ(UI::WidgetManager::Inst()->GetFocus(), edit);
    EXPECT_EQ(edit->GetText(), "k");
    // Taken out of the manager while the rig is still up.
    UI::WidgetManager::Inst()->RemoveWidget(edit, true);
}

TEST(EngineStart, AFailingDeviceStopsBeforeTheStep)
{
    StartUpRig rig;
    // Has to be set before Start, which is where the device is created.
    D3D8::RecordingSetup::Inst().FailCall(D3D8::Call::CreateDevice, D3DERR_NOTAVAILABLE);
    EXPECT_FALSE(rig.Start());
    const std::string log = rig.Log().Text();
    // Together with the next check this says that the one error is the display's: no later step
    // ran on and logged another.
    EXPECT_EQ(Count(log, "ERROR>"), 1u) << log;
    EXPECT_EQ(Count(log, "ERROR> Couldn't initialize display. Aborting.\n"), 1u) << log;
    // 1000 / 60, about 16.67, is what the step holds before start-up sets it to 20, so finding it
    // shows that the start stopped earlier.
    EXPECT_EQ(MyApp::GetStep(), 1000.0f / 60.0f);
    EXPECT_EQ(MyApp::GetReferenceStep(), 1000.0f / 60.0f);
    EXPECT_FALSE(rig.App().GetGlobals().Initialised);
    EXPECT_EQ(Count(log, "Default fixed time step"), 0u);

    // Shutdown releases what the half start made and logs nothing more.
    rig.Stop();
    // The log is read afresh and counted from its beginning, so the 1 is still the device error
    // from the start.
    EXPECT_EQ(Count(rig.Log().Text(), "ERROR>"), 1u) << rig.Log().Text();
}

// Each run starts and stops as the program does: shutdown ends every manager, the fonts' materials and
// the profiles manager among them, without an error, and the next start in the process works. (The
// start's own errors are the art files the tree leaves out.)
TEST(EngineStart, StartAndShutdownLeaveNothingBehindForTheNextStart)
{
    // The second run is the real check on the first shutdown: a singleton or registration left
    // over would meet the new start.
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE(run);
        StartUpRig rig;
        ASSERT_TRUE(rig.Start()) << rig.Log().Text();
        // The managers have to be there before the stop, or finding them null afterwards would
        // prove nothing.
        ASSERT_NE(Font::FontManager::Inst()->GetDefaultFont(), nullptr);
        ASSERT_NE(Save::ProfilesManager::Inst(), nullptr);
        ASSERT_NE(Save::PlayerManager::Inst(), nullptr);
        // The log's length marks where the start's messages end; cutting there keeps the start's
        // own errors out of the count for shutdown.
        const std::size_t started = rig.Log().Text().size();
        rig.Stop();
        const std::string shutdownLog = rig.Log().Text().substr(started);
        EXPECT_EQ(Count(shutdownLog, "ERROR>"), 0u) << shutdownLog;
        EXPECT_EQ(Save::ProfilesManager::Inst(), nullptr);
        EXPECT_EQ(Save::PlayerManager::Inst(), nullptr);
    }
}

} // namespace
