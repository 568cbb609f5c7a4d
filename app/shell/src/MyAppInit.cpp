// Start-up of the engine and of the game on top of it: the managers, the display, the input devices, the
// default resources, the long loads behind the splash, then the game's own world, the start-up script and
// the game manager's first update.
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Cam/CameraManager.h"
#include "Cam/EditorCameraController.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "GameState/SM.h"
#include "Input/DXInit.h"
#include "Input/DXJoystick.h"
#include "Input/DXKeyboard.h"
#include "Input/DXMouse.h"
#include "Input/InputManager.h"
#include "Localization/LocaleManager.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DisplayInfo.h"
#include "New3D/InputParam.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshManager.h"
#include "New3D/TextureManager.h"
#include "Scenes/ScenesManager.h"
#include "Scripting/ScriptingManager.h"
#include "Sound/ISoundManager.h"
#include "System/Chronometer.h"
#include "System/IDDispenser.h"
#include "System/IManager.h"
#include "System/LoadersRepository.h"
#include "System/Log.h"
#include "System/ManagersManager.h"
#include "System/Random.h"
#include "UI/DrawerUI.h"
#include "UI/WidgetManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/ColorMaterials.h"
#include "Vorn/GameManager.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/LuaBindings.h"
#include "Vorn/MyApp.h"
#include "Vorn/SplinePieceTemplate.h"

namespace
{

constexpr float GameStep = 20.0f;
constexpr std::int32_t FrameRateCap = 60;

constexpr const char* DefaultMaterial = "TEXTURES/notexture";
constexpr const char* ShadowMaterial = "TEXTURES/shadowtexture";
constexpr const char* DefaultMesh = "MESHES/nomesh";
constexpr const char* DefaultSound = "SOUNDS/default";
constexpr const char* AnimationPack = "animations/anims.all";
constexpr const char* TemplateFolder = "templates/";
constexpr const char* StartupScript = "SCRIPTS/startup.lua";

// The grave-accent key opens the console: it must not repeat.
constexpr unsigned char ConsoleKey = 0x29;
constexpr float KeyRepeatDelayMs = 250.0f;

// The main camera.
constexpr float MainCameraFov = 1.3962634f; // 80 degrees
constexpr float MainCameraNear = 1.0f;
constexpr float MainCameraFar = 5000.0f;
constexpr float ShadowPlaneDepth = 20.0f;

// The interface drawer: vertices, depth step, reference height, flags.
constexpr unsigned UIDrawerVertices = 8192;
constexpr float UIDrawerDepthStep = 0.1f;
constexpr float UIDrawerReferenceHeight = 768.0f;

// The value of the shaders' background light input: 0.0, for the life of the process.
New3D::InputParam::Float& BackgroundLightInput()
{
    static New3D::InputParam::Float input;
    return input;
}

void OpenInputDevices(HWND window, bool fullScreen)
{
    Input::InputManager& input = Input::InputManager::CreateInst();
    Input::DXInit::Init(true, false, true);
    Input::DirectInput* directInput = Input::DXInit::GetDInput();
    auto* joystick = new Input::DXJoystick(directInput, window, true, true);
    auto* keyboard = new Input::DXKeyboard(directInput, window, fullScreen, true, fullScreen);
    auto* mouse = new Input::DXMouse(directInput, window, false, true, fullScreen, true);
    input.Init(window, mouse, keyboard, joystick);
    input.GetKeyboard().SetKeyRepeat(ConsoleKey, false);
    input.GetKeyboard().SetRepeatDelay(KeyRepeatDelayMs);
}

// No entity may take an identifier a manager answers to.
void ReserveManagerIds()
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    for (const auto& manager : System::ManagersManager::Inst().GetManagers())
        entities.ReserveId(manager.first);
}

} // namespace

bool MyApp::InitEngine(HWND window, int /*width*/, int /*height*/, bool fullScreen, int /*firstSize*/,
                       int /*secondSize*/, New3D::DisplayInfo* displayInfo, Vorn::GlobalInfo* userSettings)
{
    m_Globals.UserSettings = userSettings;
    System::LoadersRepository::CreateInst();
    System::IDDispenser::CreateInst();
    // The log is not deleted here: the log file is open from mounting on, and starts afresh each run.
    Vorn::RegisterColorEnums();
    CreateManagers();

    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    renderer->SetInputParamValue(renderer->GetInputParamId("BGLightEffect"), &BackgroundLightInput());
    Tsrand(TChronometer(0));
    displayInfo->MaxFPS = FrameRateCap;
    if (!renderer->InitDisplay(window, displayInfo))
    {
        Tprintf("ERROR> Couldn't initialize display. Aborting.\n");
        return false;
    }
    userSettings->SetScreenWidth(static_cast<int>(displayInfo->Width));
    userSettings->SetScreenHeight(static_cast<int>(displayInfo->Height));
    SetReferenceStep(GameStep);
    SetStep(GameStep);
    Tprintf("Default fixed time step : %.2f\n", GameStep);

    OpenInputDevices(window, fullScreen);
    New3D::MaterialManager::Inst()->LoadDefaultMaterial(DefaultMaterial);
    New3D::MaterialManager::Inst()->LoadShadowMaterial(ShadowMaterial);
    Utilities::GizmoDrawer::CreateInst();
    New3D::MeshManager::Inst()->RegisterUpdateMeshNameCallBack(&MyApp::UpdateMeshName);
    FillWorldVariants();
    New3D::TextureManager::Inst()->RegisterUpdateTextureNameCallBack(&MyApp::UpdateTextureName);
    New3D::MeshManager::Inst()->LoadDefaultMesh(DefaultMesh);
    Sound::ISoundManager::Inst()->LoadDefaultSound(DefaultSound);
    ReserveManagerIds();

    SelectLanguage();
    // Nothing is drawn until the first frame: the splash stays up through the loads below.
    ShowSplash();
    CF::ClassFactory::Inst().BuildInheritanceTable();
    LoadAnimationPack(AnimationPack, true);
    CF::TemplateFactory::Inst().LoadTemplates(TemplateFolder, true, true);
    Vorn::SplinePieceTemplate::LoadAll();
    InitGame();
    SetupShadows();
    userSettings->Apply();
    m_Globals.Initialised = true;
    return true;
}

void MyApp::InitGame()
{
    MyApp* app = Inst();
    if (!app)
        return;
    Globals& globals = app->m_Globals;
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();

    globals.LocaleManager = Localization::LocaleManager::Inst();
    LoadTranslations();
    widgets->SetLocaleManager(globals.LocaleManager);
    LoadFonts();

    CreateMainCamera(Math::Vec3(0.0f, 5.0f, 100.0f), Math::Vec3(0.0f, 5.0f, 0.0f));
    globals.CameraManager = static_cast<Cam::CameraManager*>(Cam::CameraManager::Inst());
    globals.CameraManager->SetCamera(Entities::EntitiesManager::Inst().GetFirstCamera());
    // The background manager takes the lights manager: the lights come first.
    InitLights();
    InitBackgrounds();
    globals.StateMachine = static_cast<GameState::SM*>(GameState::SM::Inst());
    Vorn::GameManager::Inst().CreateProfilesManager();
    InitSounds();

    globals.UIDrawer = new UI::DrawerUI(UIDrawerVertices, UIDrawerDepthStep, UIDrawerReferenceHeight, 0);
    widgets->SetDrawer(globals.UIDrawer);
    globals.LitBatch = new Vorn::LitDrawBatch(8192, 1024, 24576);
    globals.ColoredBatch = new Vorn::ColoredDrawBatch(2048, 128, 0);
    globals.SecondLitBatch = new Vorn::LitDrawBatch(16384, 1024, 24576);
    globals.SecondColoredBatch = new Vorn::ColoredDrawBatch(2048, 128, 0);
    CreatePages();

    RunStartupScript();
    Scenes::ScenesManager::Inst()->SetCameraManager(globals.CameraManager);
    Vorn::GameManager::Inst().Update(0.0f);
}

void MyApp::CreateMainCamera(const Math::Vec3& position, const Math::Vec3& lookAt)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    auto* camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    camera->SetId(entities.GenerateUniqueEntityId(1));
    camera->SetFOV(MainCameraFov);
    camera->SetZMin(MainCameraNear);
    camera->SetZMax(MainCameraFar);
    camera->SetSceneRootPtr(camera);
    camera->SetPosition(position);
    camera->SetLookat(lookAt);
    camera->SetViewportMin(Math::Vec2(0.0f, 0.0f));
    camera->SetViewportSize(Math::Vec2(1.0f, 1.0f));
    camera->SetShadowPlaneCenter(Math::Vec3(0.0f, 0.0f, 0.0f));
    camera->SetShadowPlaneNormal(Math::Vec3(0.0f, 0.0f, 1.0f));
    camera->SetShadowPlaneDepth(ShadowPlaneDepth);
    camera->SetDrawShadows(true);
    camera->AddController(static_cast<Cam::EditorCameraController*>(Cam::EditorCameraController::Inst()),
                          false);
    const New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    camera->SetDisplayList(
        static_cast<unsigned>(displays->GetDisplayListHandle(displays->GetMainDisplayList())));
    // Registered at once, so that it is the first camera from here on.
    entities.Register(camera, true, CF::LoadingSessionHolder(), true, 0);
    entities.Flush();
}

void MyApp::RunStartupScript()
{
    OpenLuaBindings();
    // A missing or failing script is the scripting host's to report.
    Scripting::ScriptingManager::Inst()->RunScript(StartupScript, 0);
}
