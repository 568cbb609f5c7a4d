/*
 * Switches a Trigger on a timer once its own mini level has started. OnGameStart loads the
 * countdown with the initial wait, OnStartMiniLevel releases it, and Update then counts down in
 * milliseconds, calls Toggle at zero and reloads one period. An optional wait clip shows how far
 * the current period has run; it is created in OnInitialized, before OnGameStart puts it on the
 * blender.
 */
#include "Vorn/TimedTrigger.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/MetaData.h"
#include "Msg/Message.h"
#include "Vorn/OwnedLeaf.h"

#include <algorithm>

namespace Vorn
{

CF_IMPLEMENT_CLASS(TimedTrigger, "TimedTrigger", 1)

void TimedTrigger::Describe(CF::ClassBuilder<TimedTrigger>& c)
{
    using T = TimedTrigger;
    c.Property<CF::PRT_Float>("InitialWait", &T::GetInitialWait, &T::SetInitialWait, 0.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ACTIONDELAYNAME"))
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10000.0f)
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    c.Property<CF::PRT_Float>("Frequency", &T::GetFrequency, &T::SetFrequency, 0.5f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:FREQUENCYNAME"))
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 1.0f)
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    c.Property<CF::PRT_Int>("NumTriggers", &T::GetNumTriggers, &T::SetNumTriggers, Endless)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:MAXNUMTRIGGERSNAME"))
        .AddMeta<CF::MetaMinMaxInt>(1, 100)
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    c.Property<CF::PRT_String>("WaitAnim", &T::GetWaitAnim, &T::SetWaitAnim);
    c.Response(StartMiniLevelMessage, &T::OnStartMiniLevel, "OnStartMiniLevel");
}

float TimedTrigger::GetPeriod() const
{
    // Milliseconds between toggles: a frequency of 0.5 gives 2000. A frequency of zero or less
    // gives 0, which Update reads as no repetition.
    return m_Frequency > 0.0f ? 1000.0f / m_Frequency : 0.0f;
}

void TimedTrigger::OnStartMiniLevel(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (message.GetIntData() == GetMiniLevelId())
        m_MiniLevelStarted = true;
}

void TimedTrigger::OnInitialized()
{
    Trigger::OnInitialized();
    if (!m_WaitAnim.empty())
    {
        m_WaitNode = new Anim::AnimLeafKeyFramedAnimation(GetAnimGroupPtr(), m_WaitAnim, false);
        // The clip must not advance by itself, because Update sets its position from the
        // countdown.
        m_WaitNode->SetSpeed(0.0f);
    }
    m_MiniLevelStarted = false;
}

void TimedTrigger::OnDestructed()
{
    DeleteLeafUnlessHeld(m_WaitNode);
    Trigger::OnDestructed();
}

void TimedTrigger::OnGameStart(IPhysicsWorld* world)
{
    Trigger::OnGameStart(world);
    m_Countdown = m_InitialWait;
    if (m_WaitNode)
        PlayOnMainBlender(m_WaitNode, 0.0f);
}

void TimedTrigger::Update(float dt)
{
    Trigger::Update(dt);
    if (!IsInGame() || !m_MiniLevelStarted)
        return;
    m_Countdown -= dt;
    const float period = GetPeriod();
    // Without a period the trigger toggles once and is used up.
    if (!CanFireAgain() || (period <= 0.0f && m_ToggleCount > 0))
        return;
    if (m_Countdown > 0.0f)
    {
        // With a period of 2000 and 500 left the clip stands at 0.75; an initial wait longer than
        // the period holds it at 0 until one period remains.
        if (m_WaitNode && period > 0.0f)
            m_WaitNode->SetNormalizedTime(1.0f - std::min(m_Countdown / period, 1.0f), 0.0f);
        return;
    }
    ++m_ToggleCount;
    Toggle();
    // A full period is loaded whatever the overshoot, so a long step causes one toggle and no
    // burst of catching up.
    m_Countdown = period;
    if (m_WaitNode)
        m_WaitNode->SetNormalizedTime(0.0f, 0.0f);
}

} // namespace Vorn
