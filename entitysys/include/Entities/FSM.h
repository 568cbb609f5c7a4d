// A machine of named states. At most one state is current; a switch tells the state left the name of
// the next one and the state entered the name of the previous one, and the machine remembers the name of
// the state left so that a state can go back to it. Messages go to the machine's own response table,
// then to the current state.
//
// Ownership: the machine owns the states it keeps and destroys them with itself.
#pragma once

#include "CF/ReflectedClass.h"
#include "Entities/IState.h"
#include "System/TMap.h"
#include "System/TString.h"

namespace Entities
{

class FSM : public CF::IPropContainer
{
    CF_DECLARE_CLASS(FSM, CF::IPropContainer, 0x1E7FA1CA)
public:
    // Destroys every state, in name order, through Destruct.
    ~FSM() override;

    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;
    // True when no state has been added.
    bool IsEmpty() const { return m_States.empty(); }

    // Adds a state under the name, links and initialises it; the first state added becomes current.
    // Returns whether the machine took it: under a name already taken it keeps its own state and the
    // caller keeps the new one.
    bool AddState(const System::TString& name, IState* state);
    // Switches to the state (nothing for the current one or null). Without remember, the previous name
    // stays what it was.
    void ChangeCurrentState(IState* state, bool remember);
    // The same by name; an unknown name changes nothing.
    void ChangeCurrentState(const System::TString& name, bool remember);
    // Updates the current state when it asks for it.
    void Update(float dtMs);

    IState* GetCurrentState() const { return m_Current; }
    const System::TString& GetCurrentStateName() const { return m_CurrentName; }
    const System::TString& GetPreviousStateName() const { return m_PreviousName; }
    // The state of the name, or null.
    IState* GetState(const System::TString& name) const;
    // Free for the machine's user; the machine never reads it.
    void* GetOwner() const { return m_Owner; }
    void SetOwner(void* owner) { m_Owner = owner; }

private:
    System::TMap<System::TString, IState*> m_States;
    IState* m_Current = nullptr;
    System::TString m_CurrentName;
    System::TString m_PreviousName;
    void* m_Owner = nullptr;
};

} // namespace Entities
