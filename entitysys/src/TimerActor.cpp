/*
 * Raises a timer event from the update loop: once after a start delay, then again whenever the set
 * interval has passed, up to a set number of times. Update gathers the elapsed time, OnTimer
 * counts and emits; while the count is zero the delay decides, afterwards the interval does. Reset
 * clears the count and both clocks, so the whole sequence can start over.
 */
#include "Entities/TimerActor.h"

#include "CF/MetaData.h"

#include <cfloat>

namespace Entities
{

// Its CopyFrom copies the timer's own properties only.
CF_IMPLEMENT_CLASS_CUSTOM(TimerActor, "TimerActor", 1)
CF_GENERATE_CONSTRUCTORS(TimerActor)
CF_GENERATE_SERIALIZE(TimerActor)

void TimerActor::Describe(CF::ClassBuilder<TimerActor>& c)
{
    using T = TimerActor;
    c.Property<CF::PRT_Float>("Frequency", &T::GetFrequency, &T::SetFrequency, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, FLT_MAX);
    c.Property<CF::PRT_Float>("FirstActivationDelay", &T::GetFirstActivationDelay,
                              &T::SetFirstActivationDelay, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, FLT_MAX);
    c.Property<CF::PRT_Int>("NumberOfActivations", &T::GetNumberOfActivations, &T::SetNumberOfActivations,
                            2147483647)
        .AddMeta<CF::MetaMinMaxInt>(1, 2147483647);
    c.Event(OnTimerEvent, "OnTimer");
}

void TimerActor::CopyFrom(const CF::IPropContainer& source)
{
    if (&source != this)
        m_Properties->CopyProperties(this, &source);
}

void TimerActor::OnTimer()
{
    ++m_ActivationCount;
    EmitEvent(OnTimerEvent, 0);
}

void TimerActor::Reset()
{
    m_ActivationCount = 0;
    m_TotalLife = 0.0f;
    m_ActivationLife = 0.0f;
}

void TimerActor::OnInitialized()
{
    SceneEntity::OnInitialized();
    Reset();
}

void TimerActor::Update(float dt)
{
    Actor::Update(dt);
    if (!GetActive())
        return;
    const float step = dt / 1000.0f;
    m_TotalLife += step;
    if (m_FirstActivationDelay <= m_TotalLife && m_ActivationCount == 0)
    {
        OnTimer();
        return;
    }
    if (m_ActivationCount == 0)
        return;
    m_ActivationLife += step;
    if (m_ActivationCount >= m_NumberOfActivations)
        return;
    // At most one activation per update, and the surplus time is dropped: with an interval of 1
    // second and steps of 0.3, the clock reads 1.2 when it fires and restarts from 0.
    if (m_Frequency <= m_ActivationLife)
    {
        m_ActivationLife = 0.0f;
        OnTimer();
    }
}

} // namespace Entities
