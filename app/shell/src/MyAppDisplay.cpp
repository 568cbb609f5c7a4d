// The display configuration, the window's resize and activation, and the display switches.
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "INI/ConfigFile.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DisplayInfo.h"
#include "Sound/ISoundManager.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "UI/WidgetManager.h"
#include "Vorn/GameManager.h"
#include "Vorn/MyApp.h"

#include <memory>

namespace
{

// The user's own copy, which is the one read; the model below only serves to create it.
const char* const UserDisplayConfig = "@/AppConfig.ini";
const char* const ModelDisplayConfig = "~/appconfig.ini";

// The shadows' light and the box its projection covers: the whole play area of a level.
const Math::Vec3 ShadowLightDirection(-0.5f, -0.5f, -0.3f);
// Measures 450 by 110 by 20 units and is centred on the origin, so anything placed beyond it lies
// outside the box given for shadows.
const Math::AABB ShadowSceneBox(Math::Vec3(-225.0f, -55.0f, -10.0f), Math::Vec3(225.0f, 55.0f, 10.0f));
// Stated as 100 a channel: the shadow colour texture keeps the low byte of 100 times 255, 156.
const Math::Color ShadowColor(100.0f, 100.0f, 100.0f, 0.0f);

// Passes the field's present value as the default, so a missing key leaves it as it was. The value
// goes through a signed int, and a negative one wraps: -1 becomes 4294967295.
void ReadInt(const INI::ConfigFile& file, const char* key, std::uint32_t& field)
{
    field = static_cast<std::uint32_t>(file.ReadInt(key, static_cast<int>(field)));
}

void ReadBool(const INI::ConfigFile& file, const char* key, bool& field)
{
    field = file.ReadBool(key, field);
}

// The display configuration when the stream is there and open; false otherwise.
bool ReadIfOpen(System::IDataStream* stream, New3D::DisplayInfo* info)
{
    // Takes ownership at once, so the stream is freed on every return, also when it did not open.
    std::unique_ptr<System::IDataStream> owned(stream);
    if (!owned || !owned->IsOpen())
        return false;
    MyApp::ReadDisplayConfig(*owned, info);
    return true;
}

} // namespace

// Overwrites the fields of info key by key, each with its present value as the fallback. The
// result is true whatever the file holds, so it says nothing about missing keys.
bool MyApp::ReadDisplayConfig(System::IDataStream& stream, New3D::DisplayInfo* info)
{
    INI::ConfigFile file(stream, false, INI::ConfigFile::MatchCase);
    file.SetCurrentSection("3d");
    ReadInt(file, "Width", info->Width);
    ReadInt(file, "Height", info->Height);
    ReadBool(file, "FullScreen", info->FullScreen);
    ReadInt(file, "ColorDepth", info->ColorDepth);
    ReadInt(file, "ZDepth", info->ZDepth);
    ReadBool(file, "ZLockable", info->ZLockable);
    ReadInt(file, "StencilDepth", info->StencilDepth);
    info->GlobalLOD = file.ReadFloat("GlobalLOD", info->GlobalLOD);
    ReadInt(file, "FullScreenAA", info->FullScreenAA);
    ReadBool(file, "UseTriLinear", info->UseTriLinear);
    ReadBool(file, "UseShadows", info->UseShadows);
    ReadBool(file, "OnlyFirstPass", info->OnlyFirstPass);
    ReadBool(file, "FullScreenFX", info->FullScreenFX);
    ReadBool(file, "Debug", info->Debug);
    ReadBool(file, "ThreadSafe", info->ThreadSafe);
    ReadBool(file, "WaitVSync", info->WaitVSync);
    ReadBool(file, "ForceRefDevice", info->ForceRefDevice);
    ReadBool(file, "UsePureDevice", info->UsePureDevice);
    ReadInt(file, "MaxNumParticlesTris", info->MaxNumParticlesTris);
    ReadInt(file, "MaxNumParticlesStates", info->MaxNumParticlesStates);
    ReadInt(file, "MaxAnimatedMaterials", info->MaxAnimatedMaterials);
    return true;
}

// Tries the user's file, then a fresh copy of the model. If both fail, info is left untouched, so
// the caller must fill it with usable defaults beforehand.
void MyApp::LoadDisplayConfig(New3D::DisplayInfo* info)
{
    // Creates the accessor if need be, because the configuration is read before the engine is set
    // up.
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    if (ReadIfOpen(files.Open(UserDisplayConfig, System::FileAccessor::Read), info))
        return;
    // The first run makes the user's copy from the game data's model.
    files.Copy(ModelDisplayConfig, UserDisplayConfig, true);
    // The copy's own result is not looked at; whether this second open works decides the outcome.
    if (ReadIfOpen(files.Open(UserDisplayConfig, System::FileAccessor::Read), info))
        return;
    Tprintf("WARNING> Couldn't open application config '%s', using fail-safe defaults...\n",
            UserDisplayConfig);
}

// The order matters: the renderer is resized first so that the aspect ratio read below belongs to
// the new size, and the widgets are told last, once the application holds that size too.
bool MyApp::ResizeEngine(int width, int height)
{
    Tprintf("ResizeEngine : %d %d\n", width, height);
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (renderer)
        renderer->ResizeDisplay(static_cast<unsigned>(width), static_cast<unsigned>(height), false);
    if (IApplication* application = IApplication::Inst())
        application->SetSize(width, height);
    // A height of 0, as a minimised window can report, gives no usable aspect ratio, so the camera
    // then keeps its old one.
    if (Entities::EntitiesManager::IsAlive() && renderer && height > 0)
    {
        if (Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera())
            camera->SetAspect(renderer->GetAspectRatio());
    }
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        widgets->Resized();
    return true;
}

// Losing activation pauses both the sounds and the game. Regaining it resumes only the sounds; the
// game is not resumed here.
void MyApp::PauseSounds(bool active)
{
    // Activation messages can arrive before the engine is up, when there is nothing to pause yet.
    if (!m_Globals.Initialised)
        return;
    Sound::ISoundManager* sounds = Sound::ISoundManager::Inst();
    if (active)
    {
        if (sounds)
            sounds->ResumeAll();
        return;
    }
    if (sounds)
        sounds->PauseAll();
    Vorn::GameManager::Inst().PauseGame();
}

void MyApp::SetAntiAliasing(bool on)
{
    if (New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst())
        renderer->SetAntiAliasing(on);
}

void MyApp::SetCastShadow(bool on)
{
    if (New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst())
        display->SetCastShadow(on);
}

void MyApp::SetEnableFilter(bool on)
{
    if (New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst())
        display->GetMainDisplayList()->SetEnableFilter(on);
}

// Gives the display manager a fixed light direction. The main light's direction, sent by
// LightsManager::ApplyLights, goes to the render manager instead and does not change this one.
void MyApp::SetupShadows()
{
    New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst();
    if (!display)
        return;
    // Switches shadows on regardless of the earlier state, so a user's choice to have none must be
    // applied through SetCastShadow after this call.
    display->SetCastShadow(true);
    display->CreateDepthShadowMap();
    display->SetShadowLightDirection(ShadowLightDirection);
    display->SetSceneAABB(ShadowSceneBox);
    display->SetShadowColor(ShadowColor);
}
