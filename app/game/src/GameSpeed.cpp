// The speed of play (fast-forward factor and slow-motion time scale), skipping behind a black screen, and
// the five contact puffs with their sounds.
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "Math/Color.h"
#include "System/Log.h"
#include "UI/Button.h"
#include "UI/WidgetManager.h"
#include "Vorn/Game.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/LevelContext.h"
#include "Vorn/MyApp.h"
#include "Vorn/SoundPlayer.h"

#include <algorithm>

namespace Vorn
{

namespace
{

constexpr float SkipFadeSeconds = 0.5f;
constexpr float CentrePan = 128.0f;

UI::Widget* FindGameWidget(const char* path)
{
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    return widgets ? widgets->FindWidget(path) : nullptr;
}

} // namespace

void Game::SetSpeedFactor(float factor)
{
    m_SpeedFactor = factor;
    ApplySpeed();
}

void Game::SetTimeScale(float scale)
{
    // A negative rate of time would run the entities backwards and the step below zero.
    m_TimeScale = std::max(0.0f, scale);
    ApplySpeed();
}

void Game::ResetSpeed()
{
    m_SpeedFactor = 1.0f;
    m_TimeScale = 1.0f;
    ApplySpeed();
    if (auto* fastForward = dynamic_cast<UI::Button*>(FindGameWidget("/GameUI/FastForward")))
        fastForward->SetToggleState(0);
}

void Game::ApplySpeed()
{
    MyApp::SetStepMultiplier(m_SpeedFactor);
    Entities::EntitiesManager::Inst().SetTimeScale(m_TimeScale);
    // Slow motion shortens the simulated step; a faster time scale does not lengthen it.
    const float reference = MyApp::GetReferenceStep();
    MyApp::SetStep(std::min(reference, reference * m_TimeScale));
    for (const char* path : {"/GameUI/SlowMotionHigh", "/GameUI/SlowMotionLow"})
    {
        UI::Widget* widget = FindGameWidget(path);
        if (!widget)
            continue;
        if (m_TimeScale >= 1.0f)
            widget->Hide();
        else
            widget->Show(false);
    }
}

void Game::StartSkip()
{
    if (m_Skipping)
        return;
    m_Skipping = true;
    MyApp::FadeOut(Math::Color(0.0f, 0.0f, 0.0f, 1.0f), SkipFadeSeconds, &Game::OnSkipFadedOut, nullptr,
                   true);
}

void Game::OnSkipFadedOut(void* /*game*/)
{
    // Behind the black screen every frame runs one step, undrawn, as fast as the machine allows.
    MyApp::SetFixedStepMode(false);
}

void Game::StopSkip()
{
    if (!m_Skipping)
        return;
    m_Skipping = false;
    for (int i = 0; i < m_CursorCount; ++i)
        m_CursorInputs[i].Record.Action = false;
    MyApp::FadeIn(SkipFadeSeconds, nullptr, nullptr);
    MyApp::SetFixedStepMode(true);
}

void Game::PlayContactSound(const Math::Mat4& transform, float intensity, System::EntityId sound)
{
    // The weakest slot; the first of equal ones.
    ContactEffect* slot = &m_ContactEffects[0];
    for (ContactEffect& effect : m_ContactEffects)
        if (effect.Intensity < slot->Intensity)
            slot = &effect;
    if (slot->Intensity > intensity)
        return;
    slot->Intensity = intensity;
    if (slot->Actor)
    {
        slot->Actor->SetTransform(transform);
        slot->Actor->Play();
    }
    if (sound == 0)
        return;
    Tprintf("Playing contact sound, intensity=%.2f\n", intensity);
    const float loudness = std::clamp(0.4f * intensity - 0.5f, 0.0f, 1.0f);
    if (SoundPlayer* sounds = m_Context ? m_Context->Sounds : nullptr)
        sounds->PlayEntry(sound, SG_Contact,
                          static_cast<float>(GlobalInfo::GetSoundVolume()) * loudness * 2.55f, CentrePan,
                          1.0f, false);
}

} // namespace Vorn
