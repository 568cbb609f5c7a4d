// The display configuration, the window's resize and activation, and the display switches.
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "INI/ConfigFile.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/DisplayInfo.h"
#include "Sound/ISoundManager.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "Vorn/GameManager.h"
#include "Vorn/MyApp.h"

#include <memory>

namespace
{

const char* const UserDisplayConfig = "@/AppConfig.ini";
const char* const ModelDisplayConfig = "~/appconfig.ini";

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
    std::unique_ptr<System::IDataStream> owned(stream);
    if (!owned || !owned->IsOpen())
        return false;
    MyApp::ReadDisplayConfig(*owned, info);
    return true;
}

} // namespace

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

void MyApp::LoadDisplayConfig(New3D::DisplayInfo* info)
{
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    if (ReadIfOpen(files.Open(UserDisplayConfig, System::FileAccessor::Read), info))
        return;
    // The first run makes the user's copy from the game data's model.
    files.Copy(ModelDisplayConfig, UserDisplayConfig, true);
    if (ReadIfOpen(files.Open(UserDisplayConfig, System::FileAccessor::Read), info))
        return;
    Tprintf("WARNING> Couldn't open application config '%s', using fail-safe defaults...\n",
            UserDisplayConfig);
}

bool MyApp::ResizeEngine(int width, int height)
{
    Tprintf("ResizeEngine : %d %d\n", width, height);
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (renderer)
        renderer->ResizeDisplay(static_cast<unsigned>(width), static_cast<unsigned>(height), false);
    if (IApplication* application = IApplication::Inst())
        application->SetSize(width, height);
    if (Entities::EntitiesManager::IsAlive() && renderer && height > 0)
    {
        if (Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera())
            camera->SetAspect(renderer->GetAspectRatio());
    }
    // Waiting: UI::WidgetManager::Resized lays the interface out again.
    return true;
}

void MyApp::PauseSounds(bool active)
{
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

void MyApp::SetCastShadow(bool /*on*/)
{
    // Waiting: New3D::DX8DisplayManager::SetCastShadow (on).
}

void MyApp::SetEnableFilter(bool /*on*/)
{
    // Waiting: New3D::DX8DisplayList::SetEnableFilter (on) on New3D::DX8DisplayManager::GetMainDisplayList.
}

void MyApp::SetupShadows()
{
    // Waiting, on New3D::DX8DisplayManager: SetCastShadow (true), CreateDepthShadowMap,
    // SetShadowLightDirection (-0.5, -0.5, -0.3), SetSceneAABB from (-225, -55, -10) to (225, 55, 10),
    // SetShadowColor (100, 100, 100, 0).
}
