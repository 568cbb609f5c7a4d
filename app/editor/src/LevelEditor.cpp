/*
 * Runs the level editing page and, with m_GameMode set, the page that plays levels. OnInitialized
 * builds the objects the page keeps, BeginState prepares the layers, the interface and the level,
 * and EndState takes them down. Each frame, Update runs either the editing or the running game,
 * depending on whether m_Game is set, and turns the pointers' screen positions into points on the
 * play plane. Pieces are referred to from several members, which RemovePiece clears when one goes
 * away. A few file-level variables are shared by all pages.
 */
#include "Vorn/LevelEditor.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "CF/TemplateFactory.h"
#include "CF/TemplateInfo.h"
#include "Cam/EditorCameraController.h"
#include "Cam/ICameraMode.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "GameState/ISMState.h"
#include "Input/IKeyboard.h"
#include "Input/InputManager.h"
#include "Msg/Message.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/InputParam.h"
#include "New3D/MeshManager.h"
#include "Save/PlayerManager.h"
#include "Scripting/ScriptingManager.h"
#include "System/AutoMemStream.h"
#include "System/Log.h"
#include "UI/Button.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "UI/Window.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/GameManager.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LightsManager.h"
#include "Vorn/MyApp.h"
#include "Vorn/Piece.h"
#include "Vorn/PieceGizmo.h"
#include "Vorn/PropEditor.h"
#include "Vorn/SATalkGlobal.h"
#include "Vorn/SELevel.h"
#include "Vorn/ScriptPiece.h"
#include "Vorn/ScriptedCameras.h"
#include "Vorn/SoundPlayer.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

// lua.h has no extern "C" guard of its own; without this block its functions would be looked up
// under C++ names and fail to link.
extern "C"
{
#include <lua.h>
}

namespace Vorn
{

CF_IMPLEMENT_CLASS_CUSTOM(LevelEditor, "LevelEditor", 1)
CF_GENERATE_SERIALIZE(LevelEditor)
CF_GENERATE_COPY_FROM(LevelEditor)

namespace
{

// The snapshot's first capacity; it grows as the level needs.
constexpr std::uint64_t SnapshotCapacity = 0x80000;
// The frame-rate label is refreshed this often (milliseconds), and turns red from this many missed frames.
constexpr float StatsPeriod = 500.0f;
constexpr unsigned MissedFramesWarning = 2;
// The widget library's pointers.
constexpr int PointerCount = 4;
// The rendering layers the page creates, in this order.
const char* const PageLayers[] = {"Script", "Gameplay", "Splines", "Static", "Dynamic", "Gizmo", "Disabled"};
// The layers the play page hides.
const char* const PlayPageHiddenLayers[] = {"Gizmo", "Gameplay", "Script"};

// The editing area of the screen, in fractions of its size: below the toolbar, left of the property window.
constexpr float EditAreaTop = 0.182f;
constexpr float EditAreaRight = 0.7f;

// Shared by every page: the frame-rate timer and the missed-frame count at its last refresh, and whether
// the first pointer was in the editing area at the last check.
float s_StatsTimer = 0.0f;
unsigned s_LastMissedFrames = 0;
bool s_PointerInEditArea = false;

// Process-wide values of the renderer parameters the page sets (the renderer's registry does not own them).
New3D::InputParam::Float s_FadeInAfterVictory;

// Paired with SmallestVec2 as an empty box: the minimum lies above the maximum, so the first point
// taken in by min and max sets both.
Math::Vec2 LargestVec2()
{
    const float big = std::numeric_limits<float>::max();
    return Math::Vec2(big, big);
}

Math::Vec2 SmallestVec2()
{
    // -max and not min(), which for float is the smallest positive normal value.
    const float big = std::numeric_limits<float>::max();
    return Math::Vec2(-big, -big);
}

Math::Vec3 LargestVec3()
{
    const float big = std::numeric_limits<float>::max();
    return Math::Vec3(big, big, big);
}

} // namespace

LevelEditor::LevelEditor() : GameState::ScriptedState()
{
    CF::ClassLevel<LevelEditor>::ConstructDefaults(*this);
    m_SelectionMin = LargestVec2();
    m_SelectionMax = SmallestVec2();
    m_PointerPosition = LargestVec3();
    SATalkGlobal::Init();
    SACamera::Init();
    SELevel::Init();
}

LevelEditor::LevelEditor(const LevelEditor& source)
    : GameState::ScriptedState(source), IPieceOwner(), IGame::Callback()
{
    CF::ClassLevel<LevelEditor>::ConstructCopy(*this, source);
    // The copy starts with an empty selection box and a far-off pointer position instead of the
    // source's.
    m_SelectionMin = LargestVec2();
    m_SelectionMax = SmallestVec2();
    m_PointerPosition = LargestVec3();
}

LevelEditor::~LevelEditor()
{
    ReleaseLevelResources();
}

// Ties each property name to its getter and setter; the trailing value is the default where one is
// given, and the metadata adds limits, such as 1.1 within 0 to 10 for SelectionSizeRatio.
void LevelEditor::Describe(CF::ClassBuilder<LevelEditor>& c)
{
    using L = LevelEditor;
    const float big = std::numeric_limits<float>::max();
    c.Property<CF::PRT_Bool>("GameMode", &L::GetGameMode, &L::SetGameMode, false);
    c.Property<CF::PRT_String>("WindowNameTrail", &L::GetWindowNameTrail, &L::SetWindowNameTrail);
    c.Property<CF::PRT_Float>("SelectionSizeRatio", &L::GetSelectionSizeRatio, &L::SetSelectionSizeRatio,
                              1.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("OscilSelCountRatio", &L::GetOscilSelCountRatio, &L::SetOscilSelCountRatio,
                              0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("OscilSelAmplitude", &L::GetOscilSelAmplitude, &L::SetOscilSelAmplitude, 0.075f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("CameraBlendTime", &L::GetCameraBlendTime, &L::SetCameraBlendTime, 1000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 2000.0f);
    c.Property<CF::PRT_Float>("CameraMenuBlendTime", &L::GetCameraMenuBlendTime, &L::SetCameraMenuBlendTime,
                              0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 2000.0f);
    c.Property<CF::PRT_Vec3>("MinSelScale", &L::GetMinSelScale, &L::SetMinSelScale, Math::Vec3(10, 10, 10))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3(0, 0, 0), Math::Vec3(big, big, big));
    c.Property<CF::PRT_ManagedPtr>("SelectionBox", &L::GetSelectionBox, &L::SetSelectionBox)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_ManagedPtr>("DragBox", &L::GetDragBox, &L::SetDragBox)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_ManagedPtr>("InvalidBox", &L::GetInvalidBox, &L::SetInvalidBox)
        .AddMeta<CF::MetaSubType>(New3D::MeshInstance::ResourceClassId);
    c.Property<CF::PRT_String>("PlacePieceDownSound", &L::GetPlacePieceDownSound, &L::SetPlacePieceDownSound);
    c.Property<CF::PRT_String>("DeletePieceSound", &L::GetDeletePieceSound, &L::SetDeletePieceSound);
    c.Property<CF::PRT_String>("DefeatSound", &L::GetDefeatSound, &L::SetDefeatSound);
    c.Property<CF::PRT_String>("VictorySound", &L::GetVictorySound, &L::SetVictorySound);
}

void LevelEditor::SetCameraModes(Cam::ICameraMode* firstFixed, Cam::ICameraMode* secondFixed,
                                 GameCameraMode* game, GameCameraMode* zoom, Cam::ICameraMode* rotating,
                                 AutomaticCameraMode* replay)
{
    m_FirstFixedCamera = firstFixed;
    m_SecondFixedCamera = secondFixed;
    m_GameCamera = game;
    m_ZoomCamera = zoom;
    m_RotatingCamera = rotating;
    m_ReplayCamera = replay;
}

// Objects are made only where the member is still null, so a second call reuses them, while the
// draw batches and the grid values are set again each time.
void LevelEditor::OnInitialized()
{
    GameState::ScriptedState::OnInitialized();

    if (New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst())
    {
        const int fade = renderer->GetInputParamId("FadeInAfterVictory");
        // The page's value is registered only if the renderer has none, so one set elsewhere is
        // kept.
        if (!renderer->GetInputParamValue(fade))
            renderer->SetInputParamValue(fade, &s_FadeInAfterVictory);
        // Read back because the value may not be the page's own; the type code has to match before
        // the cast is valid.
        if (New3D::InputParam::Base* value = renderer->GetInputParamValue(fade))
            if (value->GetTypeCode() == New3D::InputParam::Float::TypeCode)
                static_cast<New3D::InputParam::Float*>(value)->setValue(0.0f);
    }

    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (const char* layer : PageLayers)
        entities.GetRenderingLayerId(layer, true);
    entities.ReserveId(LevelPropertiesId);

    // Normal (0, 0, -1) with distance 0 makes the plane z = 0, which PointerToPlayPlane
    // intersects.
    m_PlayPlaneNormal = Math::Vec3(0.0f, 0.0f, -1.0f);
    m_PlayPlaneDistance = 0.0f;
    m_GridOrigin = Math::Vec3(0.0f, 0.0f, 0.0f);
    m_GridStep = Math::Vec3(2.5f, 2.5f, 2.5f);
    m_SplineEditor.SetGridStep(Math::Vec2(2.5f, 2.5f));

    if (!m_Snapshot)
        m_Snapshot = new System::AutoMemStream(SnapshotCapacity, false);

    if (!m_Context)
        m_Context = new LevelContext();
    m_Context->LitBatch = MyApp::GetLitDrawBatch();
    m_Context->ColoredBatch = MyApp::GetColoredDrawBatch();
    m_Context->SecondLitBatch = MyApp::GetSecondLitDrawBatch();
    m_Context->SecondColoredBatch = MyApp::GetSecondColoredDrawBatch();
    m_Context->PieceOwner = this;

    if (!m_PropEditor)
        m_PropEditor = new PropEditor();
    if (!m_PieceGizmo)
        m_PieceGizmo = new PieceGizmo(this);
}

void LevelEditor::BeginState(const System::TString& previousName)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    const int disabled = entities.GetRenderingLayerId("Disabled", true);
    if (m_GameMode)
        for (const char* layer : PlayPageHiddenLayers)
            SetLayerVisible(entities.GetRenderingLayerId(layer, true), false);
    SetLayerVisible(disabled, false);

    GameManager::Inst().SnapshotUnlockedTutorials();
    m_DuplicateRequest = false;
    m_NumActivePlayers = 0;

    GameState::ScriptedState::BeginState(previousName);

    if (!m_GameMode)
    {
        CF::TemplateFactory& templates = CF::TemplateFactory::Inst();
        for (const auto& entry : templates.GetTemplates())
        {
            // Every template is finalized before its instance is asked for, and before
            // FillInventories runs below.
            templates.FinalizeTemplate(entry.second);
            CF::IPropContainer* instance = entry.second->GetInst();
            if (instance && CF::ClassFactory::Inst().InheritsFrom(instance->GetClassId(),
                                                                  Entities::SceneEntity::StaticClassId))
                static_cast<Entities::SceneEntity*>(instance)->GetRenderingLayer();
        }
    }

    SetUpEditorWidgets();
    ClearInventory();
    if (!m_GameMode)
        FillInventories();

    m_InventoryCounter = 0;
    // Cleared ahead of ClearLevel and OpenLastPlayedLevel, so neither starts with the level of an
    // earlier visit.
    if (m_Context)
        m_Context->CurrentLevel = nullptr;

    if (!m_GameMode)
    {
        if (Entities::Camera* camera = entities.GetFirstCamera())
        {
            // From z 200 the camera looks straight at the play plane z = 0, centred on the origin.
            camera->SetPosition(Math::Vec3(0.0f, 0.0f, 200.0f));
            camera->SetLookat(Math::Vec3(0.0f, 0.0f, 0.0f));
        }
    }

    ClearLevel(true, true);
    if (!m_GameMode)
        OpenLastPlayedLevel();

    // Keys are listened to from here on, once the level is in place; without a widget manager or
    // root no handle is taken.
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        if (UI::Widget* root = widgets->GetRoot())
            m_KeyEventHandle = root->RegisterEvent(
                UI::KeyPressEvent, UI::WidgetDelegate(this, &LevelEditor::OnKeyPress), nullptr);
}

void LevelEditor::EndState(const System::TString& nextName)
{
    OnSelectTool(nullptr, nullptr, nullptr);
    Stop();
    ClearInventory();
    ReleaseInterface();
    if (m_Context && m_Context->Background)
        m_Context->Background->ReleaseBackground();
    // Template instances go before the mesh manager looks for unused resources; the other way
    // round, a mesh still held by an instance would count as used.
    CF::TemplateFactory::Inst().ClearTemplatesInstances();
    if (New3D::MeshManager* meshes = New3D::MeshManager::Inst())
        meshes->DeleteUnusedResources();

    GameState::ScriptedState::EndState(nextName);

    // Lights and music are stopped after the base class has ended the state, so m_Context has to
    // outlive that call.
    if (m_Context && m_Context->Lights)
        m_Context->Lights->ClearLights();
    if (m_Context && m_Context->Sounds)
        m_Context->Sounds->StopMusic();
}

void LevelEditor::Update(float dt, bool firstStep)
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    // The player is checked only during a game and with no modal window open. After GiveUp the
    // rest of the frame is skipped.
    if (m_Game && !(widgets && widgets->GetModalsOpen()))
    {
        Save::PlayerManager* players = Save::PlayerManager::Inst();
        if (players && !players->IsLockedLocalPlayerValid())
        {
            Tprintf("Player has changed, exiting level\n");
            ScriptedEvent("GiveUp");
            return;
        }
    }

    // Counts down in milliseconds and restarts at 500 without carrying the overshoot, so the label
    // changes at most twice a second.
    s_StatsTimer -= dt;
    if (s_StatsTimer <= 0.0f)
    {
        s_StatsTimer = StatsPeriod;
        const unsigned missed = New3D::GetMissedFrames();
        if (m_StatsLabel)
        {
            float realRate = 0.0f;
            float busyRate = 0.0f;
            MyApp::GetFrameRates(&realRate, &busyRate);
            char text[64];
            std::snprintf(text, sizeof text, "fps: %.1f (%.1f)", realRate, busyRate);
            m_StatsLabel->SetText(text);
            m_StatsLabel->OnTextChanged();
            // The unsigned difference stays right even when the counter wraps; 10 at the last
            // refresh and 12 now gives 2, which turns the label red.
            const bool late = missed - s_LastMissedFrames >= MissedFramesWarning;
            m_StatsLabel->SetTextColor(late ? Math::Color(1.0f, 0.0f, 0.0f, 1.0f)
                                            : Math::Color(0.0f, 1.0f, 0.0f, 1.0f));
        }
        // Kept up to date without a label too, so a label that appears later compares one period
        // only.
        s_LastMissedFrames = missed;
    }

    if (m_DuplicateRequest)
        DuplicateSelection();

    GameState::ScriptedState::Update(dt, firstStep);

    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (UI::Button* button : m_LayerButtons)
    {
        // The button's name is "Layer_" and the layer's name.
        const System::TString layer = button->GetName().substr(6);
        // Read from the layer every frame, so the button follows when something else shows or
        // hides it; Layer_Static asks about Static.
        button->SetToggleState(entities.IsVisible(entities.GetRenderingLayerId(layer, false)) ? 1 : 0);
    }

    // dt is in milliseconds and m_HintTimer in seconds: a 500 ms step takes off 0.5.
    m_HintTimer -= dt / 1000.0f;

    // Runs ahead of the pointer loop, so m_PointerPosition and m_HoveredPiece do not have this
    // frame's values yet.
    if (!m_Game)
        UpdateEditing(dt);

    bool firstPointer = false;
    Math::Vec3 firstUnprojected;
    if (widgets)
    {
        for (int i = 0; i < PointerCount; ++i)
        {
            UI::Pointer* pointer = widgets->GetPointer(i);
            if (!pointer)
                continue;
            Math::Vec3 unprojected;
            Math::Vec3 point;
            const bool onPlane = PointerToPlayPlane(pointer->GetPixelPosition(), unprojected, point);
            if (i == 0)
            {
                firstPointer = true;
                // Noted before the plane test, because the picking below uses the ray even when it
                // misses the plane; m_PointerPosition then keeps its earlier value.
                firstUnprojected = unprojected;
            }
            if (!onPlane)
                continue;
            if (i == 0)
                m_PointerPosition = point;
            if (m_Game)
                UpdateGameCursor(i, point, pointer->IsButtonDown(0));
        }
    }

    // After the pointer loop, so the game steps with the cursors of this frame.
    if (m_Game)
        UpdateGame(dt, firstStep);

    if (!m_Game && !m_GameMode && firstPointer)
    {
        // The ray from the camera through the unprojected point. Picking is left to the editor
        // page outside a game.
        const Math::Vec3 direction = (firstUnprojected - m_CameraPosition).Normalized();
        m_HoveredPiece =
            PickPiece(firstUnprojected, direction, Math::Vec2(m_PointerPosition.x, m_PointerPosition.y));
    }
}

void LevelEditor::UpdateEditing(float dt)
{
    UpdateEditMode(dt);

    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    UI::Pointer* pointer = widgets ? widgets->GetPointer(0) : nullptr;
    if (!pointer)
        return;

    // Alt suspends the pointer's editing, leaving the area flag as it was.
    if (!Input::InputManager::Inst().GetKeyboard().IsAltHeld())
    {
        unsigned width = 0;
        unsigned height = 0;
        widgets->GetDim(&width, &height);
        const Math::Vec2 pixel = pointer->GetPixelPosition();
        // On a 1000 by 1000 screen the area is y above 182 and x below 700, both ends excluded.
        const bool inArea = pixel.y > EditAreaTop * static_cast<float>(height) &&
                            pixel.x < EditAreaRight * static_cast<float>(width);
        if (!inArea)
        {
            // A drag that leaves the area loses the flag, so on coming back with the button down
            // it is ignored until the release.
            s_PointerInEditArea = false;
        }
        else if (s_PointerInEditArea || !pointer->IsButtonDown(0))
        {
            // A press begun outside the area waits for its release: the buttons are not looked at
            // until then, so the press never shows as one.
            ProcessPointerButtons();
            s_PointerInEditArea = true;
        }
    }

    // The camera does not follow the pointer over a window of the interface.
    Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    auto* controller = camera ? static_cast<Cam::EditorCameraController*>(
                                    camera->QueryInterface(Cam::EditorCameraController::StaticClassId))
                              : nullptr;
    if (controller)
    {
        const UI::Widget* under = widgets->GetWidgetUnderPointer(0);
        const bool overWindow =
            under && CF::ClassFactory::Inst().InheritsFrom(under->GetClassId(), UI::Window::StaticClassId);
        controller->SetActive(!overWindow);
    }
}

// Casts a ray from the camera through the pixel and meets it with the plane n.p + d = 0. From a
// camera at z 200 with unprojected at (0, 0, 190), the ray is (0, 0, -1), along is 1 and t is 190,
// which lands on z = 0.
bool LevelEditor::PointerToPlayPlane(const Math::Vec2& screen, Math::Vec3& unprojected,
                                     Math::Vec3& point) const
{
    Entities::Camera::UnProjectPoint(Math::Vec3(screen.x, screen.y, 2.0f), &unprojected, m_ViewMatrix,
                                     m_ProjectionMatrix);
    Math::Vec3 ray = unprojected - m_CameraPosition;
    const float length = ray.Length();
    // A ray of zero length is left as it is; along is then 0 and the method returns false.
    if (length > 0.0f)
        ray = ray * (1.0f / length);
    const float along = m_PlayPlaneNormal.Dot(ray);
    // Parallel to the plane there is no single meeting point. unprojected is set by now, point is
    // not.
    if (along == 0.0f)
        return false;
    const float t = -(m_PlayPlaneNormal.Dot(unprojected) + m_PlayPlaneDistance) / along;
    point = unprojected + ray * t;
    return true;
}

bool LevelEditor::ScriptedEventBool(const System::TString& functionName)
{
    // A failed call returns before the stack is read; a good one leaves one result, popped below
    // to keep the Lua stack level.
    if (!callStateFunction_(functionName.c_str(), 0, 1, true))
        return false;
    lua_State* L = Scripting::ScriptingManager::Inst()->GetLuaState();
    const bool result = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return result;
}

void LevelEditor::ScriptedEventIntBool(const System::TString& functionName, int value, bool flag)
{
    Scripting::ScriptingManager* host = Scripting::ScriptingManager::Inst();
    if (!host)
        return;
    lua_State* L = host->GetLuaState();
    // The order of the pushes is the order of the script function's parameters, and the 2 below
    // must match their number; no result is asked for, so nothing is popped.
    lua_pushnumber(L, value);
    lua_pushboolean(L, flag ? 1 : 0);
    callStateFunction_(functionName.c_str(), 2, 0, true);
}

// Takes the piece out of the list and clears what else refers to it, then tells a running game.
// The piece itself is not deleted here.
void LevelEditor::RemovePiece(Piece* piece)
{
    Tprintf("Removing piece 0x%" PRIxPTR " from LevelEditor::m_Pieces\n",
            reinterpret_cast<std::uintptr_t>(piece));
    for (auto it = m_Pieces.begin(); it != m_Pieces.end(); ++it)
    {
        if (*it == piece)
        {
            // erase invalidates the iterator, so the loop has to stop here.
            m_Pieces.erase(it);
            break;
        }
    }
    // Nothing the pointer holds may reach a released piece: the next frame draws the hovered piece and
    // the release of a press selects the pressed one.
    if (m_HoveredPiece == piece)
        m_HoveredPiece = nullptr;
    if (m_PressedPiece == piece)
        m_PressedPiece = nullptr;
    if (m_LinkSource == piece)
        m_LinkSource = nullptr;
    // Told even if the piece was not found in m_Pieces.
    if (m_Game)
        m_Game->RemovePiece(piece);
}

void LevelEditor::RefreshPieceSkins()
{
    if (m_GameMode)
        return;
    for (Piece* piece : m_Pieces)
        piece->ApplyWorldSkin();
}

void LevelEditor::SetPointerScreenPosition(const Math::Vec2& /*position*/)
{
    // The game camera mode has no use for the pointer's screen position.
}

} // namespace Vorn
