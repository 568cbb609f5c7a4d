/*
 * Supplies the defaults of a game state: three reflected switches, empty visit calls, and Goto and
 * GotoPrevious, which hand the change to the machine set by SetSM. Without a machine both do
 * nothing.
 */
#include "GameState/ISMState.h"

#include "GameState/SM.h"

namespace GameState
{

CF_IMPLEMENT_ABSTRACT_CLASS(ISMState, "ISMState", 1)

void ISMState::Describe(CF::ClassBuilder<ISMState>& c)
{
    c.Property<CF::PRT_Bool>("NeedsUpdate", &ISMState::GetNeedsUpdate, &ISMState::SetNeedsUpdate, true);
    c.Property<CF::PRT_Bool>("NeedsCameraUpdate", &ISMState::GetNeedsCameraUpdate,
                             &ISMState::SetNeedsCameraUpdate, true);
    c.Property<CF::PRT_Bool>("NeedsPauseForCheatCode", &ISMState::GetNeedsPauseForCheatCode,
                             &ISMState::SetNeedsPauseForCheatCode, true);
}

void ISMState::BeginState(const System::TString& /*previousName*/) {}

void ISMState::EndState(const System::TString& /*nextName*/) {}

void ISMState::Update(float /*step*/, bool /*flag*/) {}

void ISMState::CameraUpdate(Entities::Camera& /*camera*/, unsigned /*value*/) {}

void ISMState::Goto(const char* name)
{
    Goto(System::TString(name));
}

void ISMState::Goto(const System::TString& name)
{
    // The machine's answer is dropped: an unknown name only logs a warning, and the current state
    // stays.
    if (m_SM)
        m_SM->ChangeCurrentState(name, true, false);
}

void ISMState::GotoPrevious()
{
    if (!m_SM)
        return;
    // The machine rewrites its previous name while it changes.
    const System::TString previousName = m_SM->GetPreviousStateName();
    // Recording the change makes a second call lead back: from "Play" with previous "Menu", the
    // machine goes to "Menu" with previous "Play".
    m_SM->ChangeCurrentState(previousName, true, false);
}

} // namespace GameState
