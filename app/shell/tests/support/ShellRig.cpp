/*
 * Brings up the application for a test without calling its Init, and takes it down again. The
 * constructor goes from data folder and display to managers, Lua functions, input devices,
 * application, states and draw batches, since later steps use what earlier ones made. The test
 * states, the recording manager and the Lua function ShellRecord append to one process-wide string
 * through Record, so the order of its words is the order of the calls.
 */
#include "support/ShellRig.h"

#include "Entities/EntitiesManager.h"
#include "Entities/LoadStatics.h"
#include "Font/FontManager.h"
#include "GameState/SM.h"
#include "Input/DXInit.h"
#include "Input/DXJoystick.h"
#include "Input/DXKeyboard.h"
#include "Input/DXMouse.h"
#include "Input/InputManager.h"
#include "New3D/DrawBatch.h"
#include "Scenes/ScenesManager.h"
#include "Scripting/ScriptingManager.h"
#include "System/ManagersManager.h"
#include "UI/DrawerUI.h"
#include "UI/WidgetManager.h"
#include "Vorn/GameManager.h"
#include "support/FontRig.h"

#include <lua.hpp>

#include <cstdio>

namespace ShellTest
{

std::string& Calls()
{
    // Made at the first call, so a recorder may run before any rig exists; later calls give the
    // same string.
    static std::string calls;
    return calls;
}

void Record(const std::string& word)
{
    // The blank follows each word, the last one too: "managers" then "draw" gives "managers draw
    // ", which an exact comparison must include.
    Calls() += word + " ";
}

CF_IMPLEMENT_CLASS(RecordingState, "RecordingState", 1)
void RecordingState::Describe(CF::ClassBuilder<RecordingState>&) {}

void RecordingState::BeginState(const System::TString&)
{
    Record("begin(" + Name + ")");
}

void RecordingState::Update(float step, bool firstStep)
{
    char text[64];
    // A first step of 20 ms records "state(20,first)", and the one after it "state(20,next)".
    std::snprintf(text, sizeof text, "state(%g,%s)", step, firstStep ? "first" : "next");
    Record(text);
}

void RecordingState::CameraUpdate(Entities::Camera&, unsigned)
{
    Record("draw");
}

CF_IMPLEMENT_CLASS(EditorStandIn, "EditorStandIn", 1)
void EditorStandIn::Describe(CF::ClassBuilder<EditorStandIn>&) {}
CF_IMPLEMENT_CLASS(PlayPageStandIn, "PlayPageStandIn", 1)
void PlayPageStandIn::Describe(CF::ClassBuilder<PlayPageStandIn>&) {}

void RecordingManager::Update(float)
{
    Record("managers");
}

namespace
{

// ShellRecord(word): the scripts' way into the record of calls.
int LuaRecord(lua_State* state)
{
    // Raises a Lua error when the argument is missing or is neither a string nor a number. The 0
    // below tells Lua that the function returns no values.
    Record(luaL_checkstring(state, 1));
    return 0;
}

template <typename State> void AddState(GameState::SM& machine, const char* name)
{
    // The name is set on the state before the machine gets it, because BeginState records it.
    auto* state = static_cast<State*>(State::Inst());
    state->Name = name;
    machine.AddState(state, false);
}

} // namespace

ShellRig::ShellRig()
{
    // An earlier rig in the same process may have left words here.
    Calls().clear();
    m_Data = std::make_unique<RenderTest::DataFolder>();
    m_Render = std::make_unique<RenderTest::RenderRig>();
    m_Render->Open();
    // The render manager is the rig's; the others come as the application makes them.
    MyApp::CreateManagers();
    Entities::LoadStatics();
    lua_register(Scripting::ScriptingManager::Inst()->GetLuaState(), "ShellRecord", &LuaRecord);
    // Empty functions let code that calls into lgame run before a test supplies its own. A test
    // that assigns a new table must give it the functions it needs, as nothing is merged with this
    // one.
    RunLua("lgame = { Update = function() end, ClearChangeStateParameters = function() end, "
           "UpdateCheatCode = function() end, pauseGame = function() end }");
    System::ManagersManager::Inst().RegisterManager(new RecordingManager, 0);

    Input::DXInit::Init(true, false, true);
    Input::DirectInput* input = Input::DXInit::GetDInput();
    Input::InputManager::Inst().Init(nullptr, new Input::DXMouse(input, nullptr, false, true, false, true),
                                     new Input::DXKeyboard(input, nullptr, false, true, false),
                                     new Input::DXJoystick(input, nullptr, true, true));

    m_App = std::make_unique<MyApp>("Glimmerdale ", 640, 480, 0, &m_DisplayInfo, nullptr);
    MyApp::SetReferenceStep(20.0f);
    MyApp::SetStep(20.0f);
    MyApp::Globals& globals = m_App->GetGlobals();
    // The classes are registered before the Inst calls below ask them for objects.
    GameState::SM::RegClass();
    RecordingState::RegClass();
    PlayPageStandIn::RegClass();
    globals.StateMachine = static_cast<GameState::SM*>(GameState::SM::Inst());
    AddState<RecordingState>(*globals.StateMachine, "Game");
    AddState<EditorStandIn>(*globals.StateMachine, "Editor");
    AddState<PlayPageStandIn>(*globals.StateMachine, "PlayPage");
    globals.StateMachine->ChangeCurrentState(System::TString("Game"), true, true);
    // The capacities of game initialisation.
    globals.LitBatch = new Vorn::LitDrawBatch(8192, 1024, 24576);
    globals.ColoredBatch = new Vorn::ColoredDrawBatch(2048, 128, 0);
    globals.SecondLitBatch = new Vorn::LitDrawBatch(16384, 1024, 24576);
    globals.SecondColoredBatch = new Vorn::ColoredDrawBatch(2048, 128, 0);
    globals.UIDrawer = new UI::DrawerUI(8192, 0.1f, 768.0f, 0);
    UI::WidgetManager::Inst()->SetDrawer(globals.UIDrawer);
    // Set once the state machine, the four batches and the drawer are all in place.
    globals.Initialised = true;
    // Drops what the set-up itself recorded, so a test sees its own calls alone.
    Calls().clear();
}

ShellRig::~ShellRig()
{
    // The application's shutdown would destroy it; its scenes go while their managers are there.
    Scenes::ScenesManager::DestroyInst();
    // The entities manager only drops what is left when it goes: the tests' entities are destroyed here,
    // unless the application's own shutdown ended the managers already.
    if (Entities::EntitiesManager::IsAlive())
    {
        Entities::EntitiesManager::Inst().Flush();
        Entities::EntitiesManager::Inst().ClearScene(false);
        Entities::EntitiesManager::Inst().Flush();
    }
    m_App->ReleaseGlobals();
    Vorn::GameManager::Inst().ChangeState("");
    Scripting::ScriptingManager::DestroyInst();
    // Left to the members' own destruction, the application would go before the render rig. The
    // resets put the render rig first, and the data folder after both.
    m_Render.reset();
    m_App.reset();
    m_Data.reset();
}

void ShellRig::RunLua(const std::string& source)
{
    Scripting::ScriptingManager& scripts = *Scripting::ScriptingManager::Inst();
    scripts.RunString(source.c_str(), 0, 0);
    lua_State* state = scripts.GetLuaState();
    // require gives back what package.loaded holds for a name without looking for a file, so
    // storing the global there makes both ways of reaching lgame agree. It is done after each run
    // because the source may have assigned a new table. The stored value is popped by lua_setfield
    // and the two tables by lua_pop, which leaves the stack as it was.
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "loaded");
    lua_getglobal(state, "lgame");
    lua_setfield(state, -2, "lgame");
    lua_pop(state, 2);
}

void ShellRig::Input(std::initializer_list<Input::InputEvent> events)
{
    Input::InputFrame frame;
    // One frame stands for one step of the 20 ms the constructor set.
    frame.ElapsedMs = 20.0f;
    frame.Events.assign(events.begin(), events.end());
    // The step that read the last input has ended (as the frame loop's step ends): what it held back acts.
    Input::InputManager::Inst().EndStep();
    Input::InputManager::Inst().ApplyFrame(frame);
}

bool ShellRig::LoadFont()
{
    // Both files are written before the load that reads them. The range 32-126 is printable ASCII,
    // so text in a test should keep to those characters.
    m_Data->Write("fonts/DejaVuSans.ttf", FontSupport::FontRig::DejaVuBytes());
    m_Data->Write("fonts/sans.fnt", "[Font]\nFace = DejaVuSans.ttf\nPixelSize = 16\nRanges = 32-126\n");
    return Font::FontManager::Inst()->LoadFont("fonts/sans.fnt", "fonts/", false, "sans");
}

} // namespace ShellTest
