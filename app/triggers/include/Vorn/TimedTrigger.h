// A trigger that also switches its channel by itself: once its mini-level has started it waits
// `InitialWait` ms, toggles, and toggles again every 1000 / `Frequency` ms, `NumTriggers` times in all
// (100: without end). Its wait animation shows how far the current wait has run.
#pragma once

#include "System/TString.h"
#include "Vorn/Trigger.h"

#include <cstdint>

namespace Vorn
{

class TimedTrigger : public Trigger
{
    CF_DECLARE_CLASS(TimedTrigger, Trigger, 0x09612345)
public:
    static constexpr unsigned StartMiniLevelMessage = 0x51E0B6D2;
    // This many toggles never run out.
    static constexpr std::int32_t Endless = 100;

    // Sets the started flag when the message names the trigger's mini-level.
    void OnStartMiniLevel(System::EntityId sender, const Msg::Message& message);

    bool CanFireAgain() override { return m_NumTriggers == Endless || m_ToggleCount < m_NumTriggers; }
    void OnInitialized() override;
    void OnDestructed() override;
    void OnGameStart(IPhysicsWorld* world) override;
    // dt in milliseconds.
    void Update(float dt) override;

    std::int32_t GetToggleCount() const { return m_ToggleCount; }
    float GetCountdown() const { return m_Countdown; }
    bool HasMiniLevelStarted() const { return m_MiniLevelStarted; }
    Anim::AnimLeafKeyFramedAnimation* GetWaitAnimation() const { return m_WaitNode; }

    // ---- properties

    const float& GetInitialWait() const { return m_InitialWait; }
    void SetInitialWait(const float& ms) { m_InitialWait = ms; }
    const float& GetFrequency() const { return m_Frequency; }
    void SetFrequency(const float& perSecond) { m_Frequency = perSecond; }
    const std::int32_t& GetNumTriggers() const { return m_NumTriggers; }
    void SetNumTriggers(const std::int32_t& count) { m_NumTriggers = count; }
    const System::TString& GetWaitAnim() const { return m_WaitAnim; }
    void SetWaitAnim(const System::TString& name) { m_WaitAnim = name; }

private:
    // 1000 / Frequency; 0 for a frequency of 0 or less (a hand-written file), which toggles once.
    float GetPeriod() const;

    float m_InitialWait = 0.0f;
    float m_Frequency = 0.5f;
    std::int32_t m_NumTriggers = Endless;
    System::TString m_WaitAnim;

    std::int32_t m_ToggleCount = 0;
    float m_Countdown = 0.0f;
    Anim::AnimLeafKeyFramedAnimation* m_WaitNode = nullptr;
    bool m_MiniLevelStarted = false;
};

} // namespace Vorn
