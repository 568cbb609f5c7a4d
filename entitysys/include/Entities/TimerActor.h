// An actor that raises its event "OnTimer" on a schedule: once after a first delay, then once every
// period, up to a number of activations. It counts only while active and only in the update pass, so its
// time is the sum of the update steps, summed in single precision.
#pragma once

#include "Entities/Actor.h"

namespace Entities
{

class TimerActor : public Actor
{
    CF_DECLARE_CLASS(TimerActor, Actor, 0x21241541)
public:
    static constexpr unsigned OnTimerEvent = 0x5A1615B1;

    // The period between activations, in seconds (despite the name, not a rate).
    const float& GetFrequency() const { return m_Frequency; }
    void SetFrequency(const float& period) { m_Frequency = period; }
    // Seconds of active time before the first activation.
    const float& GetFirstActivationDelay() const { return m_FirstActivationDelay; }
    void SetFirstActivationDelay(const float& delay) { m_FirstActivationDelay = delay; }
    // The limit on the activations after the first; 1 or less gives exactly one activation.
    const int& GetNumberOfActivations() const { return m_NumberOfActivations; }
    void SetNumberOfActivations(const int& count) { m_NumberOfActivations = count; }

    int GetActivationCount() const { return m_ActivationCount; }
    // Seconds counted while active since the last Reset.
    float GetTotalLife() const { return m_TotalLife; }
    // Seconds counted since the last activation.
    float GetActivationLife() const { return m_ActivationLife; }

    // Counts the activation, then emits "OnTimer" with the value 0.
    virtual void OnTimer();
    // Restarts the whole schedule, the first delay included.
    virtual void Reset();

    // The scene entity's initialisation, then Reset.
    void OnInitialized() override;
    // The actor's update, then, while active, the schedule; dt in ms.
    void Update(float dt) override;

private:
    float m_Frequency = 1.0f;
    float m_FirstActivationDelay = 0.0f;
    int m_NumberOfActivations = 2147483647;
    // Zero from construction, so an update before the initialisation counts from a clean start.
    float m_TotalLife = 0.0f;
    int m_ActivationCount = 0;
    float m_ActivationLife = 0.0f;
};

} // namespace Entities
