/*
 * Files game states by name and keeps one of them current, to which messages, steps and camera
 * updates are passed on. Every change ends up in the pointer form of ChangeCurrentState, which the
 * name form and AddState call. It alone moves the current state and the two stored names.
 */
#include "GameState/SM.h"

#include "GameState/ISMState.h"
#include "System/Log.h"

namespace GameState
{

CF_IMPLEMENT_CLASS(SM, "SM", 1)

void SM::Describe(CF::ClassBuilder<SM>& /*c*/) {}

SM::~SM()
{
    // The current state gets no EndState here, only its destruction.
    for (auto& [name, state] : m_States)
        state->Destruct(true);
}

bool SM::AddState(ISMState* state, bool makeCurrentIfOnly)
{
    // The key is the Name at this moment, and insert leaves an existing entry untouched.
    const bool filed = m_States.insert({state->Name, state}).second;
    if (!filed)
        Tprintf("WARNING> GameState: a state named \"%s\" is already filed; the new one is not added\n",
                state->Name.c_str());
    // Set before OnInitialized, so the state can already reach its machine there.
    state->SetSM(this);
    state->OnInitialized();
    // A state the machine did not file never becomes current.
    if (filed && makeCurrentIfOnly && m_States.size() == 1)
        ChangeCurrentState(state, true, false);
    return filed;
}

void SM::ChangeCurrentState(ISMState* next, bool recordPrevious, bool force)
{
    if (!next)
        return;
    const System::TString previousOnEntry = m_PreviousName;
    if (next != m_CurrentState || force)
    {
        if (m_CurrentState)
            m_CurrentState->EndState(next->Name);
        // Callbacks still see the outgoing state as current, although its EndState has run.
        for (const auto& [callback, userData] : m_BetweenStatesCallbacks)
            callback(this, userData);
        const System::TString outgoingName = m_CurrentName;
        m_CurrentName = next->Name;
        m_PreviousName = outgoingName;
        m_CurrentState = next;
        // BeginState gets the outgoing name even when it is not to be recorded. Going from "Menu"
        // (previous "Intro") to "Play" without recordPrevious passes "Menu", and "Intro" is put
        // back afterwards.
        next->BeginState(m_PreviousName);
    }
    if (!recordPrevious)
        m_PreviousName = previousOnEntry;
}

bool SM::ChangeCurrentState(const System::TString& name, bool recordPrevious, bool force)
{
    const auto found = m_States.find(name);
    if (found == m_States.end())
    {
        Tprintf("WARNING> GameState: no state named \"%s\"; the current state stays\n", name.c_str());
        return false;
    }
    ChangeCurrentState(found->second, recordPrevious, force);
    return true;
}

void SM::RegisterBetweenStatesCallback(BetweenStatesCallback callback, void* userData)
{
    m_BetweenStatesCallbacks.push_back({callback, userData});
}

void SM::ProcessMessage(System::EntityId sender, const Msg::Message& message)
{
    CF::IPropContainer::ProcessMessage(sender, message);
    // Read after the machine's own dispatch, so the state current by then gets the message.
    if (m_CurrentState)
        m_CurrentState->ProcessMessage(sender, message);
}

void SM::Update(float step, bool flag)
{
    if (m_CurrentState && m_CurrentState->GetNeedsUpdate())
        m_CurrentState->Update(step, flag);
}

void SM::CameraUpdate(Entities::Camera& camera, unsigned value)
{
    if (m_CurrentState && m_CurrentState->GetNeedsCameraUpdate())
        m_CurrentState->CameraUpdate(camera, value);
}

} // namespace GameState
