/*
 * Keeps named states, one of them current, and passes the machine's messages and updates on to
 * that one. AddState makes the machine the owner of a state and gives the state the back pointer
 * through which it later asks for transitions. Both forms of transition end in the pointer
 * overload of ChangeCurrentState, which keeps the current and previous names in step.
 */
#include "Entities/FSM.h"

#include "CF/ResponseTable.h"

namespace Entities
{

CF_IMPLEMENT_ABSTRACT_CLASS(IState, "IState", 1)

void IState::Describe(CF::ClassBuilder<IState>& c)
{
    c.Property<CF::PRT_Bool>("NeedsUpdate", &IState::GetNeedsUpdate, &IState::SetNeedsUpdate, false);
}

void IState::Goto(const System::TString& name)
{
    if (m_FSM)
        m_FSM->ChangeCurrentState(name, true);
}

void IState::GotoPrevious()
{
    // The move back is itself remembered, so repeated calls swap two states: after A to B, one
    // call returns to A and the next to B.
    if (m_FSM)
        m_FSM->ChangeCurrentState(System::TString(m_FSM->GetPreviousStateName()), true);
}

CF_IMPLEMENT_CLASS(FSM, "FSM", 1)

void FSM::Describe(CF::ClassBuilder<FSM>&) {}

FSM::~FSM()
{
    for (auto& entry : m_States)
        entry.second->Destruct(true);
    m_States.clear();
}

void FSM::ProcessMessage(System::EntityId sender, const Msg::Message& message)
{
    CF::GenericProcessMessage(sender, message, StaticClassId, this);
    // Read after the machine's own handlers have run, so a transition made there sends the message
    // to the new state.
    if (m_Current)
        m_Current->ProcessMessage(sender, message);
}

bool FSM::AddState(const System::TString& name, IState* state)
{
    if (!state)
        return false;
    // A name already taken keeps its earlier state, and the result is then false.
    const bool kept = m_States.emplace(name, state).second;
    state->SetFSM(this);
    state->SetName(name);
    state->OnInitialized();
    if (m_States.size() == 1)
        ChangeCurrentState(m_States.begin()->second, true);
    return kept;
}

void FSM::ChangeCurrentState(IState* state, bool remember)
{
    // With remember false the older name comes back at the end: going from A to B with X as
    // previous passes A to OnEnter but leaves X stored.
    const System::TString previous = m_PreviousName;
    if (state && state != m_Current)
    {
        if (m_Current)
            m_Current->OnLeave(state->GetName());
        m_PreviousName = m_CurrentName;
        m_CurrentName = state->GetName();
        m_Current = state;
        state->OnEnter(m_PreviousName);
    }
    if (!remember)
        m_PreviousName = previous;
}

void FSM::ChangeCurrentState(const System::TString& name, bool remember)
{
    if (IState* state = GetState(name))
        ChangeCurrentState(state, remember);
}

void FSM::Update(float dtMs)
{
    if (m_Current && m_Current->GetNeedsUpdate())
        m_Current->Update(dtMs);
}

IState* FSM::GetState(const System::TString& name) const
{
    auto found = m_States.find(name);
    return found == m_States.end() ? nullptr : found->second;
}

} // namespace Entities
