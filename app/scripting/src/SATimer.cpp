/*
 * Stays running for the set time after each trigger; the base class then triggers the targets.
 */
#include "Vorn/SATimer.h"

#include "CF/MetaData.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(SATimer, "SATimer", 1)

void SATimer::Describe(CF::ClassBuilder<SATimer>& c)
{
    using T = SATimer;
    c.Property<CF::PRT_Float>("Time", &T::GetTime, &T::SetTime, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 20.0f)
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:ScriptTimerTime"))
        .AddMeta<CF::MetaEditable>(System::TString("displayvalue"), System::TString("true"));
    RegisterContainerChangedMessage(*m_EventTable);
}

bool SATimer::IsRunning()
{
    return m_Remaining > 0.0f;
}

void SATimer::Execute(ScriptPiece* source)
{
    // Thousandths of the Time unit: 1.0 gives 1000. A new trigger restarts the countdown.
    m_Remaining = static_cast<float>(static_cast<double>(m_Time) * 1000.0);
    ScriptAction::Execute(source);
}

void SATimer::Update(float dt)
{
    // The base tests IsRunning before the subtraction, so the targets fire one Update after the
    // time runs out.
    ScriptAction::Update(dt);
    if (m_Game)
        m_Remaining -= dt;
}

} // namespace Vorn
