/*
 * Connects the platform's application callbacks to the engine and gives the rest of the program
 * static access to the shared globals. The callbacks mostly forward to methods defined elsewhere
 * in the class. The static getters return null when there is no application object, so callers
 * must be ready for that at start-up and shutdown.
 */
#include "Vorn/MyApp.h"

#include "UI/WidgetManager.h"
#include "Vorn/SoundPlayer.h"
#include "d3d8/Backend.h"

namespace
{

constexpr float UISoundVolume = 255.0f;
constexpr float CentrePan = 128.0f;

} // namespace

MyApp::MyApp(const System::TString& title, int width, int height, unsigned flags,
             New3D::DisplayInfo* displayInfo, Vorn::GlobalInfo* userSettings)
    : IApplication(title, width, height, flags), m_DisplayInfo(displayInfo), m_UserSettings(userSettings)
{
}

MyApp::~MyApp() = default;

// The cast is unchecked: it relies on the one application object being a MyApp.
MyApp* MyApp::Inst()
{
    return static_cast<MyApp*>(IApplication::Inst());
}

Vorn::GlobalInfo* MyApp::GetUserSettings()
{
    return Inst() ? Inst()->m_Globals.UserSettings : nullptr;
}

GameState::SM* MyApp::GetStateMachine()
{
    return Inst() ? Inst()->m_Globals.StateMachine : nullptr;
}

Vorn::LitDrawBatch* MyApp::GetLitDrawBatch()
{
    return Inst() ? Inst()->m_Globals.LitBatch : nullptr;
}

Vorn::ColoredDrawBatch* MyApp::GetColoredDrawBatch()
{
    return Inst() ? Inst()->m_Globals.ColoredBatch : nullptr;
}

Vorn::LitDrawBatch* MyApp::GetSecondLitDrawBatch()
{
    return Inst() ? Inst()->m_Globals.SecondLitBatch : nullptr;
}

Vorn::ColoredDrawBatch* MyApp::GetSecondColoredDrawBatch()
{
    return Inst() ? Inst()->m_Globals.SecondColoredBatch : nullptr;
}

Vorn::SoundPlayer* MyApp::GetSoundPlayer()
{
    return Inst() ? Inst()->m_Globals.SoundPlayer : nullptr;
}

Localization::LocaleManager* MyApp::GetLocaleManager()
{
    return Inst() ? Inst()->m_Globals.LocaleManager : nullptr;
}

// Either pointer may be null when that rate is not wanted; without an application the rates are 0.
void MyApp::GetFrameRates(float* realRate, float* busyRate)
{
    const MyApp* app = Inst();
    if (realRate)
        *realRate = app ? app->m_Globals.RealFrameRate : 0.0f;
    if (busyRate)
        *busyRate = app ? app->m_Globals.BusyFrameRate : 0.0f;
}

// InitSounds installs this as the widgets' sound callback, so its signature has to stay as that
// expects. Gives false when there is no player.
bool MyApp::PlayUISound(const System::TString& name)
{
    Vorn::SoundPlayer* player = GetSoundPlayer();
    return player && player->Play(name, Vorn::SG_UI, UISoundVolume, CentrePan, 1.0f, false);
}

bool MyApp::OnInit()
{
    const bool fullScreen = (GetCreationFlags() & FullScreen) != 0;
    // On failure the dialogs are not installed, as their hooks need a running engine.
    if (!InitEngine(D3D8::MainWindowToken(), GetWidth(), GetHeight(), fullScreen, 2048, 2048, m_DisplayInfo,
                    m_UserSettings))
        return false;
    InstallDialogs();
    return true;
}

bool MyApp::OnUpdate(float elapsedMs)
{
    return UpdateFrame(elapsedMs);
}

bool MyApp::OnQuit()
{
    return Shutdown();
}

bool MyApp::OnResize(int width, int height)
{
    return ResizeEngine(width, height);
}

void MyApp::OnActivate(bool active)
{
    // Despite the method's name, true resumes the sounds and false pauses them.
    PauseSounds(active);
}

void MyApp::OnCharacter(unsigned character, unsigned flags)
{
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        widgets->ProcessCharacterInput(character, flags);
}
