// The game state machine: the named game states, the current one and the one before it.
//
// The machine owns the states added to it and ends them (OnDestructed, then deletion) when it is
// destroyed, in name order. A change runs, in this order: the outgoing state's EndState, every
// between-states callback, then the incoming state's BeginState. Once a game step the application calls
// Update, once a drawn frame CameraUpdate; both reach the current state only. Single-threaded.
#pragma once

#include "CF/ReflectedClass.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace Entities
{
class Camera;
}

namespace GameState
{

class ISMState;

class SM : public CF::IPropContainer
{
    CF_DECLARE_CLASS(SM, CF::IPropContainer, 0x1E7FA2CA)

public:
    // Called between the end of one state and the beginning of the next, with the user data.
    using BetweenStatesCallback = void (*)(SM* machine, void* userData);

    ~SM() override;

    // Files the state under its Name and calls its OnInitialized; with makeCurrentIfOnly, a first state
    // becomes current. False, with a warning, when the name is filed already: the machine then keeps its
    // first state and does not own this one.
    bool AddState(ISMState* state, bool makeCurrentIfOnly);
    // Makes next current. Changing to the current state does nothing unless force is set. Without
    // recordPrevious the stored previous name stays as it was (BeginState still receives the outgoing name).
    void ChangeCurrentState(ISMState* next, bool recordPrevious, bool force);
    // The same by name; false, with a warning and no change, when no state has that name.
    bool ChangeCurrentState(const System::TString& name, bool recordPrevious, bool force);
    // Callbacks run in registration order; userData is not owned.
    void RegisterBetweenStatesCallback(BetweenStatesCallback callback, void* userData);

    // The machine's own dispatch, then the current state's.
    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;
    // Forwards a game step of `step` milliseconds to the current state when it needs updates.
    virtual void Update(float step, bool flag);
    // Forwards the camera update to the current state when it needs camera updates.
    virtual void CameraUpdate(Entities::Camera& camera, unsigned value);

    // Null before the first change.
    ISMState* GetCurrentState() const { return m_CurrentState; }
    const System::TString& GetCurrentStateName() const { return m_CurrentName; }
    const System::TString& GetPreviousStateName() const { return m_PreviousName; }

private:
    System::TMap<System::TString, ISMState*> m_States;
    ISMState* m_CurrentState = nullptr;
    System::TString m_CurrentName;
    System::TString m_PreviousName;
    System::TVector<System::TPair<BetweenStatesCallback, void*>> m_BetweenStatesCallbacks;
};

} // namespace GameState
