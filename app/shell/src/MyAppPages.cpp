// The game's two pages, the play page "Game" and the level editor "LevelEditor": their scripts, sounds,
// selection boxes and services, and the camera modes each one switches between.
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Cam/FixedCameraMode.h"
#include "Cam/RotCameraMode.h"
#include "GameState/SM.h"
#include "Math/AABB.h"
#include "New3D/DX8RenderManager.h"
#include "System/Log.h"
#include "UI/WidgetManager.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/GamePage.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/MyApp.h"

namespace
{

constexpr const char* PointerLayout = "data/uimenu/Pointer.layout";
constexpr int PointerIndex = 1;

constexpr float CameraBlendTime = 300.0f;
constexpr float ModeFar = 5000.0f;
constexpr float ModeNear = 1.0f;
// How far the game camera's frame reaches beyond the level box on every side.
constexpr float FrameMargin = 20.0f;

// The mode made from the template, when the template exists and is of the class the page needs; else
// none, with a WARNING (the object of a wrong class is destroyed).
template <typename Mode> Mode* CreateModeFromTemplate(const char* templateName)
{
    CF::IPropContainer* object = CF::TemplateFactory::Inst().Create(templateName);
    if (!object)
    {
        Tprintf("WARNING> No camera template '%s': the page goes without that camera\n", templateName);
        return nullptr;
    }
    if (!CF::ClassFactory::Inst().InheritsFrom(object->GetClassId(), Mode::StaticClassId))
    {
        Tprintf("WARNING> The camera template '%s' is not a %s: the page goes without that camera\n",
                templateName, Mode::GetClassDescriptorStatic()->GetName());
        object->Destruct(true);
        return nullptr;
    }
    return static_cast<Mode*>(object);
}

Cam::FixedCameraMode* NewFixedMode(float distance)
{
    auto* mode = static_cast<Cam::FixedCameraMode*>(Cam::FixedCameraMode::Inst());
    mode->SetPosition(Math::Vec3(0.0f, 7.5f, distance));
    mode->SetLookat(Math::Vec3(0.0f, 7.5f, 0.0f));
    mode->SetZmax(ModeFar);
    mode->SetZmin(ModeNear);
    return mode;
}

// The victory and defeat camera: a slow circle about the origin.
Cam::RotCameraMode* NewRotatingMode()
{
    return Cam::RotCameraMode::NewCirclingOrigin(Math::Vec3(100.0f, 40.0f, 100.0f),
                                                 Math::Vec3(0.0001f, 0.0f, 0.0001f));
}

// Frames the default level box with a margin, on the framework's size made the display's first.
Vorn::GameCameraMode* NewGameMode()
{
    Vorn::GameCameraMode* mode = CreateModeFromTemplate<Vorn::GameCameraMode>("GameCamera");
    if (!mode)
        return nullptr;
    unsigned width = 0;
    unsigned height = 0;
    New3D::DX8RenderManager::Inst()->GetDisplayDim(&width, &height);
    if (System::IApplication* app = System::IApplication::Inst())
        app->SetSize(static_cast<int>(width), static_cast<int>(height));
    Math::AABB box = Vorn::LevelEditor::GetDefaultLevelBounds();
    const Math::Vec3 margin(FrameMargin, FrameMargin, FrameMargin);
    box.min = box.min - margin;
    box.max = box.max + margin;
    mode->FrameBox(box);
    mode->SetZmax(ModeFar);
    mode->SetZmin(ModeNear);
    return mode;
}

Vorn::AutomaticCameraMode* NewReplayMode()
{
    Vorn::AutomaticCameraMode* mode = CreateModeFromTemplate<Vorn::AutomaticCameraMode>("ReplayCamera");
    if (!mode)
        return nullptr;
    mode->SetBounds(Vorn::LevelEditor::GetDefaultLevelBounds());
    mode->SetZmax(ModeFar);
    mode->SetZmin(ModeNear);
    return mode;
}

// What both pages share besides their name and script: the boxes, the end sounds and the services.
void ConfigurePage(Vorn::LevelEditor& page, const MyApp::Globals& globals)
{
    page.SetProperty("SelectionBox", "DATA/objects/UI/selectionbox");
    page.SetProperty("DragBox", "DATA/objects/UI/dragbox");
    page.SetProperty("InvalidBox", "DATA/objects/UI/invalidbox");
    page.SetVictorySound("SOUNDS/UI/win");
    page.SetDefeatSound("SOUNDS/UI/loose");
    page.SetBackgroundManager(globals.BackgroundManager);
    page.SetCameraManager(globals.CameraManager);
    page.SetLightsManager(globals.LightsManager);
    page.SetSoundPlayer(globals.SoundPlayer);
    page.SetLocaleManager(globals.LocaleManager);
}

} // namespace

void MyApp::CreatePages()
{
    MyApp* app = Inst();
    if (!app || !app->m_Globals.StateMachine)
        return;
    const Globals& globals = app->m_Globals;
    GameState::SM& machine = *globals.StateMachine;
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    // Without the layout the game goes on with no pointer of its own; the widget manager reports it.
    widgets->LoadXml(PointerLayout, nullptr);
    widgets->ShowPointer(PointerIndex, true);

    auto* game = static_cast<Vorn::GamePage*>(Vorn::GamePage::Inst());
    SetPageSounds(*game);
    game->Name = "Game";
    game->SetScriptFileName("Game.lua");
    game->SetGameMode(true);
    machine.AddState(game, false);
    ConfigurePage(*game, globals);

    auto* editor = static_cast<Vorn::LevelEditor*>(Vorn::LevelEditor::Inst());
    SetPageSounds(*editor);
    editor->Name = "LevelEditor";
    editor->SetScriptFileName("LevelEditor.lua");
    machine.AddState(editor, false);
    ConfigurePage(*editor, globals);

    CreatePageCameras(*editor);
    CreatePageCameras(*game);
}

void MyApp::SetPageSounds(Vorn::LevelEditor& page)
{
    page.SetPlacePieceDownSound("SOUNDS/UI/place");
    page.SetDeletePieceSound("SOUNDS/UI/delete");
}

void MyApp::CreatePageCameras(Vorn::LevelEditor& page)
{
    page.SetCameraBlendTime(CameraBlendTime);
    Cam::FixedCameraMode* firstFixed = NewFixedMode(250.0f);
    Cam::FixedCameraMode* secondFixed = NewFixedMode(300.0f);
    Vorn::GameCameraMode* game = NewGameMode();
    Vorn::GameCameraMode* zoom = CreateModeFromTemplate<Vorn::GameCameraMode>("ZoomCamera");
    Vorn::AutomaticCameraMode* replay = NewReplayMode();
    page.SetCameraModes(firstFixed, secondFixed, game, zoom, NewRotatingMode(), replay);
}
