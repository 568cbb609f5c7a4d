/*
 * Gives the game one place to reach sound, materials, animations, translated text, display facts
 * and memory diagnostics. Most calls fetch an engine singleton at the moment of use and fall back
 * to a neutral result when it is absent, so they can run before the engine is up. Between calls
 * only the last translated text and the performance flag are kept here.
 */
#include "Vorn/GameMedia.h"

#include "Anim/AnimationManager.h"
#include "Entities/Camera.h"
#include "Localization/LocaleManager.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/MaterialManager.h"
#include "OSWin/Debugger.h"
#include "OSWin/SystemOpen.h"
#include "Sound/ISoundManager.h"
#include "System/IApplication.h"
#include "System/Log.h"
#include "System/MemoryAllocator.h"
#include "System/MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

namespace
{

// One flag for the whole process, shared by all users of GameMedia and not stored with a profile.
bool g_ShowPerfIssues = false;

// What the allocation dump lists: every block.
constexpr int AllBlocks = 2147483647;

} // namespace

int GameMedia::VolumeToPercent(float volume)
{
    // NaN has to go first: clamp would let it through, and converting it to int is undefined.
    // Other values are clamped and rounded to nearest, so 0.126 gives 12.6 + 0.5 = 13.1 and
    // returns 13, while 1.7 returns 100.
    if (std::isnan(volume))
        return 0;
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * 100.0f + 0.5f);
}

int GameMedia::PlaySoundInstance(System::EntityId instance, int volumePercent, bool loop)
{
    Sound::ISoundManager* sound = Sound::ISoundManager::Inst();
    if (!sound)
        return -1;
    // The percentage is scaled to the manager's volume, so 100 becomes 255 and 50 becomes 127.5.
    // It is not clamped here; callers keep it within 0 to 100.
    return sound->PlaySound(instance, static_cast<float>(volumePercent * 2.55), 128.0f, 1.0f, loop, -1,
                            false);
}

void GameMedia::StopChannel(int channel)
{
    if (Sound::ISoundManager* sound = Sound::ISoundManager::Inst())
        sound->StopChannel(channel);
}

void GameMedia::StopAllSounds()
{
    if (Sound::ISoundManager* sound = Sound::ISoundManager::Inst())
        sound->StopAll();
}

System::EntityId GameMedia::LoadMaterial(const System::TString& name)
{
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    return materials ? materials->LoadAndInstanciateBlocking(name, 0, 0) : 0;
}

void GameMedia::UnloadMaterial(System::EntityId handle)
{
    New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
    if (materials && handle != 0)
        materials->RemoveInstance(handle);
}

void GameMedia::LoadAnimations(const System::TString& file, bool verbose)
{
    Anim::AnimationManager& animations = Anim::AnimationManager::Inst();
    // The allocator is a setting of the shared animation manager, so it must be switched before
    // the load and put back after it. An early return between the two calls would leave later
    // animation work on the large-block allocator. The second call selects Default, not whichever
    // allocator was set before.
    animations.SetAnimUncompressionAllocator(
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::LargeBlocks));
    animations.LoadBinaryFile(file, file, false, nullptr, true, verbose);
    animations.SetAnimUncompressionAllocator(
        System::MemoryAllocator::GetAllocator(System::MemoryAllocator::Default));
}

void GameMedia::UnloadAnimations(const System::TString& file)
{
    Anim::AnimationManager::Inst().UnloadBinaryFile(file);
}

const char* GameMedia::Translate(const System::TString& key)
{
    Localization::LocaleManager* locale = Localization::LocaleManager::Inst();
    // A key without a leading '#' is looked up among the interface texts: "play" becomes
    // "#ui:play", while "#menu:play" stays as it is. The returned pointer refers to the member
    // buffer, so it holds only until the next Translate; copy the text to keep it.
    const System::TString asked = !key.empty() && key[0] == '#' ? key : System::TString("#ui:" + key);
    m_TranslationBuffer = locale ? locale->Translate(asked, nullptr)
                                 : System::TString(Localization::LocaleManager::UnknownText);
    return m_TranslationBuffer.c_str();
}

void GameMedia::RunURL(const char* address, const char* argument)
{
    TSystemOpen(address, argument);
}

float GameMedia::GetDeviceRotation() const
{
    return System::IApplication::GetDeviceRotation();
}

bool GameMedia::IsSmallScreen() const
{
    const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    // Without this exit the zero dimensions below would count as a small screen. The shorter side
    // decides, so turning the device changes nothing: 960 by 320 is small, 400 by 800 is not.
    if (!renderer)
        return false;
    unsigned width = 0;
    unsigned height = 0;
    renderer->GetDisplayDim(&width, &height);
    return std::min(width, height) < 400;
}

float GameMedia::adaptCameraFovAspect(float fov) const
{
    const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!renderer)
        return fov;
    // The inner conversion uses the fixed ratio 0.75, and its result is then converted with the
    // renderer's current aspect ratio; the order matters.
    return Entities::Camera::FovToFov(Entities::Camera::FovToFov(fov, 0.75f), renderer->GetAspectRatio());
}

void GameMedia::BeginProfiling()
{
    Tprintf("Can't start profiler : feature not compiled\n");
}

void GameMedia::TagAllocations()
{
    if (System::MemoryManager* memory = System::MemoryManager::Inst())
        memory->TagAll(true);
}

void GameMedia::DumpAllocations()
{
    if (System::MemoryManager* memory = System::MemoryManager::Inst())
        memory->Dump(AllBlocks, true);
}

void GameMedia::BreakPoint()
{
    DebugBreak();
}

void GameMedia::SetShowPerfIssues(bool show)
{
    g_ShowPerfIssues = show;
}

bool GameMedia::GetShowPerfIssues()
{
    return g_ShowPerfIssues;
}

} // namespace Vorn
