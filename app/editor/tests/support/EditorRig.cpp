/*
 * Sets up a level editor page by hand: managers, scripting, input, draw batches, classes and
 * templates first, then the page, entered through a state machine. A small Lua script behind the
 * page records the names of its events in one shared string, which TakeEvents hands out and
 * empties. Tests add crates, cameras and spline pieces and send input one frame at a time. The
 * destructor ends the page before it takes down what the page uses.
 */
#include "support/EditorRig.h"

#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Entities/LoadStatics.h"
#include "GameState/SM.h"
#include "Input/DXInit.h"
#include "Input/DXJoystick.h"
#include "Input/DXKeyboard.h"
#include "Input/DXMouse.h"
#include "Input/InputManager.h"
#include "Scenes/ScenesManager.h"
#include "Scripting/ScriptingManager.h"
#include "UI/DrawerUI.h"
#include "UI/WidgetManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/LevelContext.h"
#include "Vorn/Piece.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/RegisterClasses.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineEditor.h"
#include "Vorn/SplinePiece.h"
#include "support/PieceRig.h"
#include "support/SplineShapes.h"

#include <lua.hpp>

namespace EditorTest
{

namespace
{

// A function's static, because the plain C function LuaRecord has no rig to reach. All rigs of the
// process share the text, so the constructor clears it.
std::string& Events()
{
    static std::string events;
    return events;
}

// Appends the name and a space, so two events read "OnPlay OnStop ". An argument that is no string
// raises a Lua error, and the 0 tells Lua that nothing is returned.
int LuaRecord(lua_State* state)
{
    Events() += luaL_checkstring(state, 1);
    Events() += " ";
    return 0;
}

// Every event the page raises, recorded by name; the loading screen is never shown.
const char* const PageScript = R"lua(
local page = {}
local events = { "BeginState", "EndState", "OnPlay", "OnStop", "OnWin", "OnLoose", "OnWinStart",
                 "OnWaitPlayer", "OnReplayOver", "OnPauseSound", "GiveUp", "OnSkipButtonDown",
                 "OnAnchorButtonDown", "OnShowNewTutorials", "OnPause" }
for _, name in ipairs(events) do
    page[name] = function() EditorRecord(name) end
end
function page:OnAnchorEvent(cursor, held) EditorRecord("OnAnchorEvent(" .. cursor .. "," .. tostring(held) .. ")") end
function page:IsLoadingScreenDisplayed() return false end
-- The level the page begins on: the global EditorLevelName, none when it is not set.
function page:GetLevelName() return EditorLevelName or '' end
return page
)lua";

} // namespace

EditorRig::EditorRig()
{
    Events().clear();
    m_Data = std::make_unique<RenderTest::DataFolder>();
    m_Render = std::make_unique<RenderTest::RenderRig>();
    m_Render->Open();
    MyApp::CreateManagers();
    Entities::LoadStatics();
    Scripting::ScriptingManager& scripts = *Scripting::ScriptingManager::Inst();
    lua_register(scripts.GetLuaState(), "EditorRecord", &LuaRecord);
    scripts.RunString("lgame = { GetChangeStateParameters = function() end }", 0, 0);
    // Puts lgame into package.loaded too, so a script's require("lgame") gets this table and no
    // file is searched for. The stack holds package, loaded and lgame; lua_setfield takes lgame
    // off and the pop removes the other two.
    lua_State* lua = scripts.GetLuaState();
    lua_getglobal(lua, "package");
    lua_getfield(lua, -1, "loaded");
    lua_getglobal(lua, "lgame");
    lua_setfield(lua, -2, "lgame");
    lua_pop(lua, 2);

    Input::DXInit::Init(true, false, true);
    Input::DirectInput* input = Input::DXInit::GetDInput();
    Input::InputManager::Inst().Init(nullptr, new Input::DXMouse(input, nullptr, false, true, false, true),
                                     new Input::DXKeyboard(input, nullptr, false, true, false),
                                     new Input::DXJoystick(input, nullptr, true, true));

    m_App = std::make_unique<MyApp>("Editor ", 640, 480, 0, &m_DisplayInfo, nullptr);
    // Reference step and step are equal, and Input sends frames of the same 20 ms.
    MyApp::SetReferenceStep(20.0f);
    MyApp::SetStep(20.0f);
    MyApp::Globals& globals = m_App->GetGlobals();
    globals.LitBatch = new Vorn::LitDrawBatch(8192, 1024, 24576);
    globals.ColoredBatch = new Vorn::ColoredDrawBatch(2048, 128, 0);
    globals.SecondLitBatch = new Vorn::LitDrawBatch(16384, 1024, 24576);
    globals.SecondColoredBatch = new Vorn::ColoredDrawBatch(2048, 128, 0);
    globals.UIDrawer = new UI::DrawerUI(8192, 0.1f, 768.0f, 0);
    UI::WidgetManager::Inst()->SetDrawer(globals.UIDrawer);
    globals.Initialised = true;

    // Classes are registered before the inheritance table is built, and the templates load after
    // both, since Crate names TestPiece as its parent.
    Vorn::RegisterClasses();
    PieceTest::TestPiece::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
    m_Data->Write("SCRIPTS/GameStates/EditorTest.lua", PageScript);
    m_Data->Write("templates/LevelProps.tpl", "<Template parent=\"LevelProperties\"/>");
    m_Data->Write("templates/Crate.tpl", "<Template parent=\"TestPiece\"/>");
    CF::TemplateFactory::Inst().LoadTemplates("templates/", false, false);

    m_Backgrounds = std::make_unique<Vorn::BackgroundManager>();
    m_Backgrounds->AddMapping("forest", "BACKGROUNDS/forest.scn", 0);
    m_Sounds = std::make_unique<Vorn::SoundPlayer>();

    m_Machine = static_cast<GameState::SM*>(GameState::SM::Inst());
    globals.StateMachine = m_Machine;
    m_Page = static_cast<Vorn::LevelEditor*>(Vorn::LevelEditor::Inst());
    m_Page->Name = "EditorTest";
    m_Page->SetScriptFileName("EditorTest.lua");
    m_Machine->AddState(m_Page, false);
    // The context gets raw pointers while the rig keeps ownership, so the destructor resets both
    // objects only after the page's EndState. They are set before the change of state below, so
    // they are there when the page begins.
    Vorn::LevelContext& context = *m_Page->GetContext();
    context.Background = m_Backgrounds.get();
    context.Sounds = m_Sounds.get();
    m_Machine->ChangeCurrentState(m_Page, true, true);
    // Drops what entering the page recorded, so a test's first TakeEvents shows only what came
    // after.
    Events().clear();
}

EditorRig::~EditorRig()
{
    // The page's end stops its game and releases its level while the managers are there.
    m_Page->EndState(System::TString());
    Scenes::ScenesManager::DestroyInst();
    if (Entities::EntitiesManager::IsAlive())
    {
        Entities::EntitiesManager::Inst().Flush();
        Entities::EntitiesManager::Inst().ClearScene(false);
        Entities::EntitiesManager::Inst().Flush();
    }
    CF::TemplateFactory::Inst().ClearTemplates();
    m_App->ReleaseGlobals();
    m_Sounds.reset();
    m_Backgrounds.reset();
    Vorn::GameManager::Inst().ChangeState("");
    Scripting::ScriptingManager::DestroyInst();
    m_Render.reset();
    m_App.reset();
    m_Data.reset();
}

Vorn::Piece* EditorRig::AddCrate(float x, float y)
{
    Math::Mat4 transform = Math::Mat4::Identity;
    transform.SetPosition(Math::Vec3(x, y, 0.0f));
    // "Crate" is the template written in the constructor, so the piece made is a TestPiece.
    Vorn::Piece* crate = Vorn::CreatePiece("Crate", transform, 0);
    m_Page->AddPiece(crate, "Crate");
    Entities::EntitiesManager::Inst().Flush();
    return crate;
}

Vorn::Piece* EditorRig::AddCrate(float x, float y, float halfWidth, float halfHeight)
{
    Vorn::Piece* crate = AddCrate(x, y);
    // Half sizes of 2 and 1 give a box from (-2, -1, -1) to (2, 1, 1); the depth is 2 whatever the
    // arguments.
    crate->SetStaticBBox(
        Math::AABB(Math::Vec3(-halfWidth, -halfHeight, -1.0f), Math::Vec3(halfWidth, halfHeight, 1.0f)));
    return crate;
}

Entities::Camera* EditorRig::AddCamera(const Math::Vec3& position)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(entities.GenerateUniqueEntityId(1));
    camera->SetPosition(position);
    // Looks along z at the point with the same x and y on the plane z = 0, so position.z must not
    // be 0, or eye and target coincide.
    camera->SetLookat(Math::Vec3(position.x, position.y, 0.0f));
    entities.Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    entities.Flush();
    return camera;
}

Vorn::SplinePiece* EditorRig::AddSplinePiece(const std::vector<Math::Vec3>& points)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    auto* piece = static_cast<Vorn::SplinePiece*>(Vorn::SplinePiece::Inst());
    piece->SetId(entities.GenerateUniqueEntityId(1));
    Vorn::SplineEditor& splines = m_Page->GetSplineEditor();
    Vorn::Spline* spline = splines.CreateSpline();
    // The spline gets its points before RebuildCurve reads it through its handle, and the piece
    // joins the page with its curve already built.
    PieceTest::ShapeSpline(*spline, points, false);
    piece->RebuildCurve(*splines.FindHandle(spline), false);
    m_Page->AddPiece(piece, System::TString());
    entities.Register(piece, true, CF::LoadingSessionHolder(), true, 0);
    entities.Flush();
    return piece;
}

std::string EditorRig::TakeEvents()
{
    std::string events = Events();
    Events().clear();
    return events;
}

void EditorRig::Input(std::initializer_list<Input::InputEvent> events)
{
    // Each call makes one whole frame, however many events it holds.
    Input::InputFrame frame;
    frame.ElapsedMs = 20.0f;
    frame.Events.assign(events.begin(), events.end());
    // The step that read the last input has ended (as the frame loop's step ends): what it held back acts.
    Input::InputManager::Inst().EndStep();
    Input::InputManager::Inst().ApplyFrame(frame);
}

// Each key goes in a frame of its own, so three keys take three frames with a step ended before
// each; the keyboard is read once, after the last.
void EditorRig::HoldKeys(const std::vector<unsigned char>& keys, bool down)
{
    for (unsigned char key : keys)
        Input({Input::InputEvent::Key(key, down)});
    Input::InputManager::Inst().GetKeyboard().Read();
}

} // namespace EditorTest
